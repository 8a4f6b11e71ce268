// The command families of this engine in one place: each family's context
// as the decoder wires it, and the list of their rows. A new family adds
// its context here, one line to `install` and one to `familyRows`.
#pragma once

#include <array>
#include <span>

#include "core/commands_array.h"
#include "core/commands_callstack.h"
#include "core/commands_flow.h"
#include "core/commands_string.h"
#include "core/commands_system.h"
#include "graphics/commands_area.h"
#include "graphics/commands_draw.h"
#include "graphics/commands_palette.h"
#include "graphics/commands_picture.h"
#include "graphics/commands_screen.h"
#include "graphics/commands_sprite.h"
#include "input/commands_input.h"
#include "input/commands_menu.h"
#include "net/commands_net.h"
#include "saves/commands_save.h"
#include "script/dispatcher.h"
#include "sound/commands_sound.h"
#include "text/commands_text.h"

namespace vantor::core {

// Pairs each command family's row table with the context its commands work on. The struct holds
// the contexts as plain members, and install hands each to the dispatcher beside its rows.
// familyRows gives the same tables without contexts, so forms can be listed without building this
// struct. The two functions name the families separately: one added only to install would be
// dispatched but not listed, and one added only to familyRows would be listed but not dispatched.
struct CommandFamilies {
  FlowContext flow;
  CallStackContext callStack;
  StringContext strings;
  ArrayContext arrays;
  SystemContext system;
  graphics::DrawContext draw;
  graphics::AreaContext areas;
  graphics::PaletteContext palette;
  graphics::PictureContext pictures;
  graphics::ScreenContext screen;
  graphics::SpriteContext sprites;
  text::TextContext text;
  input::InputContext input;
  input::MenuContext menu;
  sound::SoundContext sound;
  saves::SaveContext saves;
  net::NetContext net;

  // Each call has to join a table to the context of the same family, so a new family needs both
  // its member above and its own call here.
  void install(script::Dispatcher& dispatcher) {
    dispatcher.install(flowRows(), flow);
    dispatcher.install(callStackRows(), callStack);
    dispatcher.install(stringRows(), strings);
    dispatcher.install(arrayRows(), arrays);
    dispatcher.install(systemRows(), system);
    dispatcher.install(graphics::drawRows(), draw);
    dispatcher.install(graphics::areaRows(), areas);
    dispatcher.install(graphics::paletteRows(), palette);
    dispatcher.install(graphics::pictureRows(), pictures);
    dispatcher.install(graphics::screenRows(), screen);
    dispatcher.install(graphics::spriteRows(), sprites);
    dispatcher.install(text::textRows(), text);
    dispatcher.install(input::inputRows(), input);
    dispatcher.install(input::menuRows(), menu);
    dispatcher.install(sound::soundRows(), sound);
    dispatcher.install(saves::saveRows(), saves);
    dispatcher.install(net::netRows(), net);
  }
};

// The rows of every family, in the order `install` takes them.
inline std::array<std::span<const script::CommandForm>, 17> familyRows() {
  // The size 17 in the return type is kept by hand. An eighteenth entry without raising it does
  // not compile, while raising it without adding an entry leaves an empty span at the end, which
  // adds no forms to a list. The spans own nothing and rely on the tables staying alive.
  return {flowRows().rows,          callStackRows().rows,          stringRows().rows,
          arrayRows().rows,         systemRows().rows,             graphics::drawRows().rows,
          graphics::areaRows().rows, graphics::paletteRows().rows, graphics::pictureRows().rows,
          graphics::screenRows().rows, graphics::spriteRows().rows, text::textRows().rows,
          input::inputRows().rows,  input::menuRows().rows,       sound::soundRows().rows,
          saves::saveRows().rows, net::netRows().rows};
}

}  // namespace vantor::core
