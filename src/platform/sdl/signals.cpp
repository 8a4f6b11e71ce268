/*
 * Keeps one flag for the whole process, which the handler sets and take() clears; several signals
 * before a take() are reported once.
 */
#include "platform/sdl/signals.h"

#include <signal.h>

#include <csignal>

namespace vantor::platform {
namespace {

volatile std::sig_atomic_t gSignalled = 0;
struct sigaction gPreviousInt;
struct sigaction gPreviousTerm;

void onTrappedSignal(int) { gSignalled = 1; }

}  // namespace

SignalTrap::SignalTrap() {
  gSignalled = 0;
  struct sigaction action = {};
  action.sa_handler = onTrappedSignal;
  sigemptyset(&action.sa_mask);
  // System calls that can be restarted go on after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gPreviousInt);
  sigaction(SIGTERM, &action, &gPreviousTerm);
}

SignalTrap::~SignalTrap() {
  sigaction(SIGINT, &gPreviousInt, nullptr);
  sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

bool SignalTrap::take() {
  if (gSignalled == 0) return false;
  gSignalled = 0;
  return true;
}

bool SignalTrap::pending() { return gSignalled != 0; }

}  // namespace vantor::platform
