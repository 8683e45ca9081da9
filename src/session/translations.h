#pragma once

namespace yb {

/// Makes Qt's own texts Chinese (the print and file dialogs, the context menu of text fields,
/// standard buttons) and sets the default locale to China. Both executables call it once after
/// their application object exists; a missing translation file leaves Qt's texts as they are.
void use_chinese();

} // namespace yb
