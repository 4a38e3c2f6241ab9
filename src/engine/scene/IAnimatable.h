#pragma once

#include <string_view>

namespace engine {

// Implemented by components whose values an Animator may drive without knowing their class, such as a
// canvas group's "alpha". The animator offers a float property, or an animation event, to the
// components of the target object in order until one answers true.
class IAnimatable {
public:
    virtual ~IAnimatable() = default;

    // True when this component has the property and took the value.
    virtual bool SetAnimatedFloat(std::string_view /*property*/, float /*value*/) { return false; }
    // An animation event: a named function of the component, called at a chosen time of a clip.
    // True when this component has the function.
    virtual bool ReceiveAnimationEvent(std::string_view /*function*/, int /*argument*/) { return false; }

protected:
    IAnimatable() = default;
    IAnimatable(const IAnimatable&) = default;
    IAnimatable& operator=(const IAnimatable&) = default;
};

} // namespace engine
