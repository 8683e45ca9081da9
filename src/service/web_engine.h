#pragma once

#include "browser_windows.h"

#include <memory>

namespace yb {

class ServiceClient;
class TDM1;

/// What the embedded browser needs before the application object exists: shared graphics
/// contexts, and Chromium's sandbox turned off when the program runs as root (Chromium refuses
/// to start a sandbox for root; an ordinary user keeps it). Call it before QApplication.
void prepare_web_engine();
/// The environment part of prepare_web_engine; safe to call any time before the first page.
void web_engine_environment();

/// The help page viewer and the doctor application window of a session.
BrowserWindows browser_windows(TDM1& dm, std::shared_ptr<ServiceClient> service);

} // namespace yb
