/*
 * Writes text to an in-process string and, while SDL video runs, to SDL's clipboard too; reading
 * prefers SDL's text and falls back to that string.
 */
#include "platform/text/Clipboard.h"

#include <SDL.h>

namespace platform::text {

namespace {
std::string& localClipboard()
{
    static std::string text;
    return text;
}
} // namespace

void Clipboard::setText(const std::string& utf8)
{
    localClipboard() = utf8;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(utf8.c_str());
}

std::string Clipboard::text()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // SDL allocated this buffer, so SDL must free it.
        SDL_free(t);
        return out;
    }
    return localClipboard();
}

} // namespace platform::text
