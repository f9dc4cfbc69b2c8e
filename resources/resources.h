// The pictures compiled into the terminal program: the toolbar icons
// (":/toolbar/<name>.svg") and the program icon (":/icons/zorvane.svg").
#pragma once

// Registers the compiled-in pictures. Resources of a static library are not
// registered on their own: the program's main and every test that shows them
// call this once before the first QIcon is made. Calling it again is harmless.
void InitZorvaneResources();
