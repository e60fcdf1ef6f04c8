/*
 * Shows a sign-in form and a registration form in one place and sends their requests to the
 * service. A good sign-in reply stores the user id and token and then dispatches LOGIN. A
 * successful registration sets up no session itself: it copies its email and password into the
 * sign-in form and goes through login. The client member holds the latest request, and the reply
 * handlers take their listeners off the client that answered. A submit button is disabled when its
 * request starts and enabled again on failure.
 */
#include "app/AuthScreen.h"

#include "components/InputText.h"
#include "components/Label.h"
#include "components/PushButton.h"
#include "components/Style.h"
#include "components/VBox.h"
#include "events/BuilderEvent.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "platform/net/URLVariables.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "server/PostData.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"

#include <cmath>

namespace app {

using components::InputText;
using components::Label;
using components::PushButton;
using components::VBox;
using platform::events::Listener;
using platform::events::MouseEvent;
using platform::runtime::Json;
using server::RESTClientEvent;

namespace {

// The kit's input field has no size of its own (0 x 0, nothing to see or click): the forms give theirs.
constexpr double FIELD_WIDTH = 100;
constexpr double FIELD_HEIGHT = 16;
// The placeholder goes in as the field's ordinary text, which is why blankText can recognise it by
// comparison.
std::shared_ptr<InputText> makeField(platform::display::DisplayObjectContainer* box, const std::string& placeholder)
{
    auto field = InputText::create(box, 0, 0, placeholder);
    field->setSize(FIELD_WIDTH, FIELD_HEIGHT);
    return field;
}

// A link label: accent colour, answering clicks.
void makeLink(Label& link)
{
    link.setMouseEnabled(true);
    link.get_textField()->setTextColor(components::Style::HIGHLIGHT1);
}

// The id and token of a sign-in or registration reply, when it holds both as it should.
struct AuthReply {
    int id = 0;
    std::string token;
};
// Walks down from the user record to its two values, with a null pointer standing for a missing
// step. A reply such as {"user": {"id": 5, "authentication_token": ""}} gives nullopt, so callers
// do not have to handle half a session.
std::optional<AuthReply> authReplyOf(const Json::Value& response)
{
    const Json::Value* user = Json::find(response, "user");
    const Json::Value* id = user ? Json::find(*user, "id") : nullptr;
    const Json::Value* token = user ? Json::find(*user, "authentication_token") : nullptr;
    // The order matters: each pointer is tested before it is used, and the token's type before
    // get_ref, which throws when the value is not a string.
    if (!id || !id->is_number() || !token || !token->is_string() || token->get_ref<const std::string&>().empty())
        return std::nullopt;
    return AuthReply{Json::toInt(*id), token->get<std::string>()};
}

} // namespace

// Two steps, so that init runs on a screen a shared pointer already owns.
std::shared_ptr<AuthScreen> AuthScreen::create()
{
    auto screen = std::make_shared<AuthScreen>();
    screen->init();
    return screen;
}

AuthScreen::~AuthScreen()
{
    // A request still in flight answers nobody.
    if (client) client->cleanup();
}

void AuthScreen::init()
{
    loginForm = platform::display::Sprite::create();
    regForm = platform::display::Sprite::create();

    auto loginBox = VBox::create(loginForm.get(), 0, 0);
    loginError = Label::create(loginBox.get(), 0, 0, "");
    loginEmail = makeField(loginBox.get(), "email");
    loginPass = makeField(loginBox.get(), "password");
    // Masked from the start, whereas the registration form's password fields are switched to
    // password mode by the first click on them.
    loginPass->set_password(true);
    loginSubmit =
        PushButton::create(loginBox.get(), 0, 0, "Log In", Listener::method(this, &AuthScreen::onLoginClicked));
    loginError->get_textField()->setTextColor(ERROR_COLOR);
    switchToReg = Label::create(loginBox.get(), 0, 0, "Register");
    switchToReg->addEventListener(MouseEvent::CLICK, this, &AuthScreen::showReg);
    makeLink(*switchToReg);

    auto remembered = model::User::readSetting("email");
    // A stored text "null" counts as no remembered address; in that case, as with no setting, the
    // placeholder stays.
    if (remembered && *remembered != "null") loginEmail->set_text(*remembered);

    auto regBox = VBox::create(regForm.get(), 0, 0);
    regError = Label::create(regBox.get(), 0, 0, "");
    regUser = makeField(regBox.get(), "username");
    regEmail = makeField(regBox.get(), "email");
    regPass = makeField(regBox.get(), "password");
    regConfirm = makeField(regBox.get(), "confirm password");
    regSubmit = PushButton::create(regBox.get(), 0, 0, "Create Account",
                                   Listener::method(this, &AuthScreen::onRegisterClicked));
    regError->get_textField()->setTextColor(ERROR_COLOR);
    switchToLogin = Label::create(regBox.get(), 0, 0, "Log In");
    switchToLogin->addEventListener(MouseEvent::CLICK, this, &AuthScreen::showLogin);
    makeLink(*switchToLogin);

    // Both forms are added at the same origin, so one is shown at a time; showReg and showLogin
    // swap them.
    regForm->setVisible(false);

    regUser->addEventListener(MouseEvent::CLICK, this, &AuthScreen::blankUser);
    regEmail->addEventListener(MouseEvent::CLICK, this, &AuthScreen::blankEmail);
    regPass->addEventListener(MouseEvent::CLICK, this, &AuthScreen::blankPass);
    regConfirm->addEventListener(MouseEvent::CLICK, this, &AuthScreen::blankConfirm);

    addChild(loginForm);
    addChild(regForm);
}

// Centres the screen in the target, on whole pixels. A width of 200 in a target of 801 gives 601 /
// 2 = 300.5, so x is 300. A screen larger than the target gets a negative position, also cut
// towards zero: 201 in 100 gives -50.
void AuthScreen::updateLayout(const platform::display::DisplayObject* target)
{
    if (!target) return;
    setX(std::trunc((target->width() - width()) / 2));
    setY(std::trunc((target->height() - height()) / 2));
}

// Clears the field while it still holds its placeholder, so text typed since then survives another
// click. Password mode is set on every click that asks for it, whether or not there was anything
// to clear.
void AuthScreen::blankText(InputText& field, const std::string& placeholder, bool password)
{
    if (field.get_text() == placeholder) field.set_text("");
    if (password) field.set_password(true);
}

void AuthScreen::blankUser(MouseEvent&)
{
    blankText(*regUser, "username");
}

void AuthScreen::blankEmail(MouseEvent&)
{
    blankText(*regEmail, "email");
}

void AuthScreen::blankPass(MouseEvent&)
{
    blankText(*regPass, "password", true);
}

void AuthScreen::blankConfirm(MouseEvent&)
{
    blankText(*regConfirm, "confirm password", true);
}

// Swapping the forms changes visibility alone: typed text and error messages stay as they were.
void AuthScreen::showReg(MouseEvent&)
{
    loginForm->setVisible(false);
    regForm->setVisible(true);
}

void AuthScreen::showLogin(MouseEvent&)
{
    loginForm->setVisible(true);
    regForm->setVisible(false);
}

// Takes its values from the sign-in fields, so regOK has to fill them before calling. The event is
// not read, which is why regOK may pass null.
void AuthScreen::login(platform::events::Event*)
{
    loginSubmit->set_enabled(false);
    client = server::RESTClient::create("users");
    client->verbose = false;
    // The listeners go on before invoke, so that an answer arriving during that call would still
    // be heard.
    client->addEventListener(RESTClientEvent::SUCCESS, this, &AuthScreen::loginOK);
    client->addEventListener(RESTClientEvent::FAILURE, this, &AuthScreen::loginFail);
    platform::net::URLVariables vars;
    vars.set("user[email]", loginEmail->get_text());
    vars.set("user[password]", loginPass->get_text());
    // Remembered before the reply is known, so a failed attempt also fills in the email next time.
    model::User::writeSetting("email", loginEmail->get_text());
    client->invoke("sign_in.json", nullptr, std::nullopt, server::PostData::fromUrlVars(std::move(vars)));
}

// Works on the client that sent the event, not on the client member, which may hold a newer
// request by then. signIn has to match the pair of handlers that was attached, as the other pair
// would leave them in place.
void AuthScreen::release(RESTClientEvent& event, bool signIn)
{
    auto* answered = event.targetAs<server::RESTClient>();
    if (!answered) return;
    if (signIn) {
        answered->removeEventListener(RESTClientEvent::SUCCESS, this, &AuthScreen::loginOK);
        answered->removeEventListener(RESTClientEvent::FAILURE, this, &AuthScreen::loginFail);
    } else {
        answered->removeEventListener(RESTClientEvent::SUCCESS, this, &AuthScreen::regOK);
        answered->removeEventListener(RESTClientEvent::FAILURE, this, &AuthScreen::regFail);
    }
}

// A success event is not enough to be signed in: the reply must hold an id and token, and the
// world must have a user to keep the token. Failing either, it ends like a refused sign-in, before
// any session value is written.
void AuthScreen::loginOK(RESTClientEvent& event)
{
    release(event, true);
    auto reply = authReplyOf(event.response);
    auto* world = game::IWorld::get_current();
    if (!reply) {
        QLOG("ERROR: the sign-in reply holds no user id and token; the sign-in failed");
        signInFailed();
        return;
    }
    if (!world || !world->user) {
        QLOG("ERROR: no signed-in user to hold the session; the sign-in failed");
        signInFailed();
        return;
    }
    loginError->set_text("");
    QLOG("Login OK. user", reply->id);
    model::User::id = reply->id;
    world->user->authToken = reply->token;
    // Dispatched after the id and token are stored, so that listeners can already use the session.
    events::BuilderEvent done(LOGIN, {});
    dispatchEvent(done);
}

void AuthScreen::loginFail(RESTClientEvent& event)
{
    release(event, true);
    signInFailed();
}

// The common end of a failure event and of the replies loginOK turns down. It gives the button
// back, without which the user could not try again.
void AuthScreen::signInFailed()
{
    QLOG("Login Failed.");
    loginSubmit->set_enabled(true);
    loginError->set_text("Login attempt failed.");
}

// The passwords are compared before the button is disabled, so a mismatch can be corrected and
// sent again. Untouched fields are caught here too, since "password" and "confirm password"
// differ.
void AuthScreen::registerAccount(platform::events::Event*)
{
    if (regPass->get_text() != regConfirm->get_text()) {
        regError->set_text("Passwords do not match");
        return;
    }
    regSubmit->set_enabled(false);
    client = server::RESTClient::create("users.json");
    client->verbose = false;
    client->addEventListener(RESTClientEvent::SUCCESS, this, &AuthScreen::regOK);
    client->addEventListener(RESTClientEvent::FAILURE, this, &AuthScreen::regFail);
    platform::net::URLVariables vars;
    vars.set("user[username]", regUser->get_text());
    vars.set("user[email]", regEmail->get_text());
    vars.set("user[password]", regPass->get_text());
    vars.set("user[password_confirm]", regConfirm->get_text());
    model::User::writeSetting("email", regEmail->get_text());
    // The path is empty because the client was created for the whole resource "users.json"; login
    // instead adds "sign_in.json" to "users".
    client->invoke("", nullptr, std::nullopt, server::PostData::fromUrlVars(std::move(vars)));
}

// The parsed reply serves the log alone. Registration goes on to sign in even when the id or token
// is absent, because the session comes from the sign-in's own reply.
void AuthScreen::regOK(RESTClientEvent& event)
{
    regError->set_text("");
    auto reply = authReplyOf(event.response);
    if (reply) {
        QLOG("Register OK. user", reply->id);
    } else {
        // Looked up again because authReplyOf gives nothing when just the token is unusable, and
        // the id may still be there to log.
        const Json::Value* user = Json::find(event.response, "user");
        const Json::Value* id = user ? Json::find(*user, "id") : nullptr;
        // Whatever stands in the reply's place of the id, never the reply itself (it may hold the token).
        QLOG("Register OK. user", id && id->is_number() ? Json::toText(*id) : std::string("null"));
    }
    // Done before login, which replaces the client member and with it the screen's hold on the
    // client that answered.
    release(event, false);
    loginEmail->set_text(regEmail->get_text());
    loginPass->set_text(regPass->get_text());
    login(nullptr);
}

void AuthScreen::regFail(RESTClientEvent& event)
{
    QLOG("Register Failed.");
    regSubmit->set_enabled(true);
    // The general message goes in first and stays unless the reply holds at least one entry in an
    // error record.
    regError->set_text("Register attempt failed.");
    const Json::Value* json = Json::find(event.response, "json");
    const Json::Value* errors = json ? Json::find(*json, "errors") : nullptr;
    if (errors && errors->is_object()) {
        for (const auto& [key, value] : errors->items()) {
            // The first message of a list; a value that is no list (or an empty one) shows as its own text.
            const bool list = value.is_array() && !value.empty();
            // Each entry overwrites the label, so the last one is what stays. For {"username":
            // ["is too short", "is taken"]} the key is joined with the first message, "is too
            // short".
            regError->set_text(key + " " + Json::toText(list ? value.front() : value));
        }
    } else if (errors && !errors->is_null()) {
        QLOG("ERROR: the registration's error reply holds no error record: ", Json::toText(*errors));
    }
    release(event, false);
}

} // namespace app
