/*
 * Holds the label texts of both menus, indexed by item number from 1, with an empty entry 0 so
 * that callers need not subtract one.
 */
#include "editor/labels.h"

namespace vantor {

const char* const MainMenuLabels[9] = {
    "",
    "Default Sort Choice",
    "Default File Mask",
    "ARChive utility",
    "Check Snow on CGA",
    "Direct Screen Writes",
    "Confirm Exit",
    "Colors",
    "Exit",
};

// DrawMenu pads each label to 50 columns, so none may be longer.
const char* const ColourMenuLabels[12] = {
    "",
    "Path Name - Program Action Prompts",
    "Currently selected Menu Option - Help Highlights",
    "Display Border - Help Screens",
    "Normal File Name Display",
    "Help prompt on Sign-on Screen",
    "Menu Options - Path - Directory Size / Space Left",
    "Tagged File Name",
    "Current and Tagged File Name",
    "Currently selected File Name",
    "Key letters of Menu Options",
    "Restore colors to original Brisko defaults",
};

}  // namespace vantor
