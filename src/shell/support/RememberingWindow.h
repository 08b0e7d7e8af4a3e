#pragma once

// The window whose open folder is being remembered, as the rule for the remembered open file
// sees it: on a pad, a window narrower than the screen shows the folder list in place of a local
// document, so remembering the folder there forgets the file. No window counts as filling the
// screen.
struct RememberingWindow {
    bool fillsScreen = true;
    bool showsLocalDocument = false;
};
