#pragma once

#include <functional>
#include <string>

namespace storage {

// Receives one line of the storage layer's log, without a trailing newline.
using Logger = std::function<void(const std::string&)>;

// Routes the storage layer's log lines to logger; an empty logger restores the default (stderr).
void SetLogger(Logger logger);

// Writes one line to the current logger. Safe from any thread.
void Log(const std::string& line);

} // namespace storage
