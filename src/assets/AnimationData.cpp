#include "assets/AnimationData.h"

#include "assets/Animation.h"

namespace assets {

void AnimationData::set_delay(int value)
{
    _delay = value;
    // The images playing these animations tick against a copy of the delay; their next tick counts anew.
    for (Animation* animation = _sharing; animation; animation = animation->_nextSharing) animation->_state->refresh();
}

} // namespace assets
