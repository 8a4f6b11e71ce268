#include "sound/commands_sound.h"

namespace vantor::sound {
namespace {

using R = script::Rows<SoundContext>;
constexpr script::CommandForm kRows[] = {
    R::form<&midiCommand>('S', 'G', "k", "music, selected by k; any other k reads an expression and does nothing"),
    R::selected('S', 'G', "e", "stop the music (e not used)", 0),
    R::selected('S', 'G', "e", "play MIDI entry e with the pending loop count", 1),
    R::selected('S', 'G', "v", "v = the music's position in hundredths of a second (39321 when none answers)", 2),
    R::selected('S', 'G', "e", "e 0: pause the music; 1: resume it; other values nothing", 3),
    R::selected('S', 'G', "e", "pending loop count = e, 0 meaning forever", 4),
    R::form<&soundInfo>('S', 'I', "b", "result = b 0: 1 when MIDI is available, else 0; 1 or 2: 1; 3 and above: unchanged"),
};

}  // namespace

script::FamilyRows<SoundContext> soundRows() { return {kRows}; }

}  // namespace vantor::sound
