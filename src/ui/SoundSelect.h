#pragma once
// The builder's sound picker. What play needs of it is the naming of uploaded sounds: a stored uploaded-sound
// name is the uploader's folder part, "/" and the file name; the picker's two static functions tell such a
// name from a built-in one and give its short form. The picker window itself comes with the builder windows.

#include <optional>
#include <string>

namespace ui {

class SoundSelect {
public:
    // The folder part (before the first "/") when it is a user folder: its last character is "u". None when
    // the name has no "/"; a folder part that is no user folder is logged and gives none.
    static std::optional<std::string> getUserPrefix(const std::string& name);
    // The second "/"-separated part of the name (between the first and second "/", or everything after the
    // only one); none when the name has no "/".
    static std::optional<std::string> stripUserPrefix(const std::string& name);
};

} // namespace ui
