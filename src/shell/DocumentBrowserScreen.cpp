#include "shell/DocumentBrowserScreen.h"
