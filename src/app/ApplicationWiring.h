#pragma once

// Fills the shell's registry with the parts of the program this build has: the document store
// as the application-wide path controller.
namespace ApplicationWiring {
void install();
}
