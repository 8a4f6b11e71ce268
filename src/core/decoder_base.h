// The engine's abstract interface: four housekeeping operations and one
// operation per command character, in slot order.
#pragma once

#include <cstdint>

#include "archive/resource_kind.h"

namespace vantor::core {

// Sets out, as pure virtual functions, what a class must implement before it can be created as an
// engine. readCommand passes a command byte back through its reference parameter, and the
// functions from slot 4 on take no arguments, so whatever a command needs has to come from the
// implementing object's own state. Except for closeTextWindows, the operations report through a
// bool. The numbers beside the declarations leave out the destructor, so moving or inserting a
// declaration puts them out of step.
class DecoderBase {
 public:
  virtual ~DecoderBase() = default;

  virtual bool openResources(const archive::VolumeNames& names) = 0;  // slot 0
  virtual bool attachInstance(void* instance) = 0;                      // slot 1
  virtual void closeTextWindows() = 0;                                  // slot 2
  virtual bool readCommand(uint8_t& command) = 0;                       // slot 3
  virtual bool commandAssign() = 0;            // 4  '!'
  virtual bool commandIf() = 0;                // 5  '{'
  virtual bool commandJump() = 0;              // 6  '@'
  virtual bool commandSubroutine() = 0;        // 7  '\\'
  virtual bool commandMenu() = 0;              // 8  ']'
  virtual bool commandLoop() = 0;              // 9  '<'
  virtual bool commandLoopEnd() = 0;           // 10 '>'
  virtual bool commandPageCall() = 0;          // 11 '~'
  virtual bool commandPageCallShort() = 0;     // 12 '%'
  virtual bool commandDataPointer() = 0;       // 13 '#'
  virtual bool commandMenuItem() = 0;          // 14 '$'
  virtual bool commandPageJump() = 0;          // 15 '&'
  virtual bool commandA() = 0;                 // 16
  virtual bool commandB() = 0;
  virtual bool commandC() = 0;
  virtual bool commandD() = 0;
  virtual bool commandE() = 0;                 // 20
  virtual bool commandF() = 0;
  virtual bool commandG() = 0;
  virtual bool commandH() = 0;
  virtual bool commandI() = 0;
  virtual bool commandJ() = 0;                 // 25
  virtual bool commandK() = 0;
  virtual bool commandL() = 0;
  virtual bool commandM() = 0;
  virtual bool commandN() = 0;
  virtual bool commandO() = 0;                 // 30
  virtual bool commandP() = 0;
  virtual bool commandQ() = 0;
  virtual bool commandR() = 0;
  virtual bool commandS() = 0;
  virtual bool commandT() = 0;                 // 35
  virtual bool commandU() = 0;
  virtual bool commandV() = 0;
  virtual bool commandW() = 0;
  virtual bool commandX() = 0;
  virtual bool commandY() = 0;                 // 40
  virtual bool commandZ() = 0;                 // 41

  // Four housekeeping slots, 12 punctuation commands (4 to 15) and 26 letters (16 to 41) add up to
  // 42. A letter's slot is 16 plus its distance from 'A', so 'Z' is 16 + 25 = 41.
  static constexpr int kSlotCount = 42;
};

}  // namespace vantor::core
