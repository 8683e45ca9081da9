#pragma once

namespace yb {

/// A wait cursor for the length of a long step (an export, an import, a request to the service).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace yb
