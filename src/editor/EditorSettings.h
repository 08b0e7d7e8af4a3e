#pragma once

namespace shell {
class ApplicationViewController;
}

namespace editor {

// The live settings the editor reads: those of the application delegate's root controller, or,
// where no application runs (tools, tests), of a root controller kept for the purpose over the
// same user defaults.
shell::ApplicationViewController &rootSettings();

} // namespace editor
