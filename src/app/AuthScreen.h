#pragma once
// The sign-in screen of the home menu: a login form (e-mail, password) and, one click away, a registration
// form (user name, e-mail, password, confirmation). Each submission is one form-encoded POST to the service's
// users resource; a successful sign-in puts the session token into the world's user and dispatches "login".
// The password travels only in the request body: it is never handed to a setting and never logged, and the
// token is kept in memory only. Made and shown by HomeScreen, only hidden afterwards.

#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"

#include <memory>
#include <string>

namespace components {
class InputText;
class Label;
class PushButton;
} // namespace components
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server

namespace app {

class AuthScreen : public platform::display::Sprite {
public:
    // Dispatched (a BuilderEvent without data) after a successful sign-in.
    inline static const std::string LOGIN = "login";
    // Colour of the two message lines.
    static constexpr uint32_t ERROR_COLOR = 0xCC745A;

    static std::shared_ptr<AuthScreen> create();
    AuthScreen() = default;
    ~AuthScreen() override;

    // Centres the screen, at its displayed size, on `target` (a display object of the same parent).
    void updateLayout(const platform::display::DisplayObject* target);

    // Empties `field` when it still shows its placeholder; a password field is masked from then on.
    static void blankText(components::InputText& field, const std::string& placeholder, bool password = false);
    void blankUser(platform::events::MouseEvent& event);
    void blankEmail(platform::events::MouseEvent& event);
    void blankPass(platform::events::MouseEvent& event);
    void blankConfirm(platform::events::MouseEvent& event);

    void showReg(platform::events::MouseEvent& event);
    void showLogin(platform::events::MouseEvent& event);
    // Sends the sign-in; also called with no event after a registration.
    void login(platform::events::Event* event);
    // The "Create Account" handler ("register" is reserved in C++).
    void registerAccount(platform::events::Event* event);

    void loginOK(server::RESTClientEvent& event);
    void loginFail(server::RESTClientEvent& event);
    void regOK(server::RESTClientEvent& event);
    void regFail(server::RESTClientEvent& event);

    platform::display::SpritePtr loginForm;
    platform::display::SpritePtr regForm;
    std::shared_ptr<components::InputText> loginEmail;
    std::shared_ptr<components::InputText> loginPass;
    std::shared_ptr<components::PushButton> loginSubmit;
    std::shared_ptr<components::Label> loginError;
    std::shared_ptr<components::Label> switchToReg;
    std::shared_ptr<components::InputText> regUser;
    std::shared_ptr<components::InputText> regEmail;
    std::shared_ptr<components::InputText> regPass;
    std::shared_ptr<components::InputText> regConfirm;
    std::shared_ptr<components::PushButton> regSubmit;
    std::shared_ptr<components::Label> regError;
    std::shared_ptr<components::Label> switchToLogin;
    // The client of the last request made; null before the first.
    std::shared_ptr<server::RESTClient> client;

private:
    void init();
    void onLoginClicked(platform::events::MouseEvent& event) { login(&event); }
    void onRegisterClicked(platform::events::MouseEvent& event) { registerAccount(&event); }
    // Takes the screen's two listeners of one kind off the client that answered.
    void release(server::RESTClientEvent& event, bool signIn);
    // The sign-in failed (or its reply was unusable): message, button enabled again.
    void signInFailed();
};

} // namespace app
