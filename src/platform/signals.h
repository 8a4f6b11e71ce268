// SIGINT, SIGTERM and SIGHUP (the terminal closed) mean "end the run now,
// cleanly", whatever the engine is doing when they come. One mechanism for
// both backends: installSignalHandling() is the first thing main does, so a
// signal during start-up (reading the configuration, opening the window) is
// kept until the first pump, which turns it into EventType::Signal.
#pragma once

namespace vantor::platform {

// Installs the handlers (which only count the signal) and unblocks the
// three signals. Once per process; later calls do nothing.
void installSignalHandling();
// True when a signal arrived since the last take; clears that.
bool takeSignal();
// True when a signal arrived and was not taken yet.
bool signalPending();

}  // namespace vantor::platform
