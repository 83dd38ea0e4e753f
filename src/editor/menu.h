// The defaults menu.
#pragma once

namespace vantor {

void DrawMenu(bool colourList);
void DefaultsMenu();

}  // namespace vantor
