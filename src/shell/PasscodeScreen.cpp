#include "shell/PasscodeScreen.h"
