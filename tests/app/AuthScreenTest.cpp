// The sign-in and registration screen against the service stand-in: placeholders and masking, the exact
// requests, success and failure, the service's error messages, crossed replies, unusable replies, and no
// password or token in the log or on screen.
#include "app/AuthScreen.h"

#include "components/InputText.h"
#include "components/Label.h"
#include "components/PushButton.h"
#include "events/BuilderEvent.h"
#include "ui/playgames/ScreenFixture.h"

#include <gtest/gtest.h>

using app::AuthScreen;
using components::InputText;
using servicetest::Forced;

namespace {

// Each test gets a new screen on the stage, showing the login form, and drives it by clicks and
// typing while the service answers. The submit helpers return right after the click, so a test can
// look at the screen while the request runs, and must then wait with answered() or stepUntil
// before checking a reply.
class AuthScreenTest : public screentest::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        auth = AuthScreen::create();
        root->addChild(auth);
        // Counted rather than flagged, so a test also notices a sign-in reported twice.
        auth->addEventListener(AuthScreen::LOGIN, [this](platform::events::Event&) { ++logins; });
        app->step(20);
    }
    // Clicks into a field and types as the user would (a click that empties a placeholder comes first).
    void typeInto(InputText& field, const std::string& text)
    {
        clickOn(field);
        stage->setFocus(field.get_textField().get());
        // Selects whatever the click left, so the typing replaces it: an untouched login field
        // still holds its placeholder here, and a field filled earlier its old text.
        field.get_textField()->setSelection(0, int(field.get_textField()->text().size()));
        type(text);
        app->step(20);
    }
    void submitLogin(const std::string& email, const std::string& password)
    {
        typeInto(*auth->loginEmail, email);
        typeInto(*auth->loginPass, password);
        clickOn(*auth->loginSubmit);
    }
    void showRegistration()
    {
        clickOn(*auth->switchToReg);
        app->step(20);
        // A fatal assertion in a helper ends only the helper; the calling test goes on after it.
        ASSERT_TRUE(auth->regForm->visible());
    }
    void submitRegistration(const std::string& user, const std::string& email, const std::string& pass,
                            const std::string& confirm)
    {
        typeInto(*auth->regUser, user);
        typeInto(*auth->regEmail, email);
        typeInto(*auth->regPass, pass);
        typeInto(*auth->regConfirm, confirm);
        clickOn(*auth->regSubmit);
    }
    // Waits until no request of the screen is in flight any more.
    void answered() { settle(); }

    std::shared_ptr<AuthScreen> auth;
    int logins = 0;
};

} // namespace

// The two forms treat placeholders differently: the login fields keep theirs on a click and the
// password is masked at once, while a registration field loses its placeholder on the first click
// and only then is masked, if it is a password.
TEST_F(AuthScreenTest, PlaceholdersAndMasking)
{
    EXPECT_TRUE(auth->loginForm->visible());
    EXPECT_FALSE(auth->regForm->visible());
    EXPECT_EQ(auth->loginEmail->get_text(), "email") << "no remembered e-mail";
    EXPECT_TRUE(auth->loginPass->get_password()) << "the login password is masked from the start";
    EXPECT_EQ(auth->loginPass->get_text(), "password");
    clickOn(*auth->loginEmail);
    clickOn(*auth->loginPass);
    EXPECT_EQ(auth->loginEmail->get_text(), "email") << "login fields are not emptied by a click";
    EXPECT_EQ(auth->loginPass->get_text(), "password");

    showRegistration();
    struct Case {
        std::shared_ptr<InputText> AuthScreen::*field;
        const char* placeholder;
        bool password;
    } cases[] = {{&AuthScreen::regUser, "username", false},
                 {&AuthScreen::regEmail, "email", false},
                 {&AuthScreen::regPass, "password", true},
                 {&AuthScreen::regConfirm, "confirm password", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placeholder);
        // Read from the inside: *auth is the screen, .* picks the field's shared pointer, and the
        // outer * gives the field itself.
        auto& field = *(*auth.*c.field);
        EXPECT_EQ(field.get_text(), c.placeholder);
        EXPECT_FALSE(field.get_password()) << "plain text until clicked";
        clickOn(field);
        EXPECT_EQ(field.get_text(), "") << "the placeholder goes on the first click";
        EXPECT_EQ(field.get_password(), c.password);
        // typeInto clicks as well, on the field that is now empty; the click after it is the one
        // that meets real text.
        typeInto(field, "Typed");
        clickOn(field);
        EXPECT_EQ(field.get_text(), "Typed") << "typed text stays on a second click";
    }
    // A password field already changed still turns masked on its click.
    auto fresh = AuthScreen::create();
    fresh->regPass->set_text("changed");
    platform::events::MouseEvent clickEvent(platform::events::MouseEvent::CLICK);
    // Calls the click handler directly, since this screen was never added to the stage. Text other
    // than the placeholder must stay, yet the field has to be masked all the same.
    fresh->blankPass(clickEvent);
    EXPECT_EQ(fresh->regPass->get_text(), "changed");
    EXPECT_TRUE(fresh->regPass->get_password());
    // Switching forms keeps what was typed.
    clickOn(*auth->switchToLogin);
    EXPECT_TRUE(auth->loginForm->visible());
    EXPECT_FALSE(auth->regForm->visible());
    EXPECT_EQ(auth->regUser->get_text(), "Typed");
}

TEST_F(AuthScreenTest, SignInRequestSuccessAndFailure)
{
    // The plus, ampersand, equals sign, space and non-ASCII letters would change or break a form
    // body if they were sent unencoded.
    auto account = service->addUser("ada", "ada+1&co=x@exämple.org", "pä ss&=+");
    // Untouched fields go out as the placeholders.
    clickOn(*auth->loginSubmit);
    answered();
    auto sent = service->requestsFor("/users/sign_in.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // Zero from rfind at position 0 means "starts with", so a charset after the type is accepted.
    EXPECT_EQ(sent[0].contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
    EXPECT_EQ(sent[0].body, "user%5Bemail%5D=email&user%5Bpassword%5D=password");
    EXPECT_EQ(sent[0].query, "auth_token=null") << "nobody is signed in yet";
    EXPECT_EQ(auth->loginError->get_text(), "Login attempt failed.");
    EXPECT_TRUE(auth->loginSubmit->get_enabled());
    EXPECT_EQ(logins, 0);

    submitLogin("ada+1&co=x@exämple.org", "pä ss&=+");
    EXPECT_FALSE(auth->loginSubmit->get_enabled()) << "disabled while the request runs";
    answered();
    sent = service->requestsFor("/users/sign_in.json");
    ASSERT_EQ(sent.size(), 2u);
    // Decoded: %2B is the plus, %26 the ampersand, %3D the equals sign, %40 the at sign and %C3%A4
    // the two UTF-8 bytes of "ä". The space must go out as %20 and not as a plus.
    EXPECT_EQ(sent[1].body,
              "user%5Bemail%5D=ada%2B1%26co%3Dx%40ex%C3%A4mple.org&user%5Bpassword%5D=p%C3%A4%20ss%26%3D%2B");
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(model::User::id, account.id);
    ASSERT_TRUE(world->user->authToken.has_value());
    EXPECT_EQ(service->userIdOfToken(*world->user->authToken), account.id);
    EXPECT_EQ(auth->loginError->get_text(), "") << "a success clears the message";
    EXPECT_FALSE(auth->loginSubmit->get_enabled()) << "Log In stays disabled after signing in";
}

TEST_F(AuthScreenTest, PasswordsThatDifferOnlyInCase)
{
    showRegistration();
    // One capital letter is the only difference, so a comparison ignoring case would let this
    // through.
    submitRegistration("ann", "ann@example.org", "Secret", "secret");
    answered();
    EXPECT_EQ(auth->regError->get_text(), "Passwords do not match");
    EXPECT_TRUE(service->requestsFor("/users.json").empty());
    EXPECT_TRUE(auth->regSubmit->get_enabled());
}

// A single click does both steps: the registration reply leads to a sign-in with the e-mail and
// password copied to the login form.
TEST_F(AuthScreenTest, RegistrationThenSignInWithTheCopiedValues)
{
    showRegistration();
    submitRegistration("bob", "bob@example.org", "hunter2", "hunter2");
    EXPECT_FALSE(auth->regSubmit->get_enabled());
    ASSERT_TRUE(stepUntil([&] { return logins == 1; }));
    auto reg = service->requestsFor("/users.json");
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].method, "POST");
    EXPECT_EQ(reg[0].body, "user%5Busername%5D=bob&user%5Bemail%5D=bob%40example.org&user%5Bpassword%5D=hunter2&"
                           "user%5Bpassword_confirm%5D=hunter2");
    auto signIn = service->requestsFor("/users/sign_in.json");
    ASSERT_EQ(signIn.size(), 1u);
    EXPECT_EQ(signIn[0].body, "user%5Bemail%5D=bob%40example.org&user%5Bpassword%5D=hunter2");
    EXPECT_EQ(auth->loginEmail->get_text(), "bob@example.org");
    EXPECT_TRUE(auth->regForm->visible()) << "the registration form stays in view";
    EXPECT_FALSE(auth->regSubmit->get_enabled());
    EXPECT_NE(model::User::id, 0);
}

TEST_F(AuthScreenTest, ErrorRepliesOfTheRegistration)
{
    // Status 0 forces no reply, so the service refuses the address itself. Otherwise the message
    // is the key, a space and the value: a list gives its first entry, an empty list "[]", a
    // number its digits. With several keys the last one wins, so "password too short" hides "email
    // bad". A body without errors gives the general message.
    struct Case {
        const char* what;
        int status;
        const char* body;
        const char* shown;
    } cases[] = {
        {"the stand-in's taken e-mail", 0, nullptr, "email has already been taken"},
        {"a list", 422, R"({"errors": {"username": ["is too short", "is odd"]}})", "username is too short"},
        {"a string", 422, R"({"errors": {"email": "is invalid"}})", "email is invalid"},
        {"an empty list", 422, R"({"errors": {"email": []}})", "email []"},
        {"several keys, the last one shows", 422, R"({"errors": {"email": ["bad"], "password": ["too short"]}})",
         "password too short"},
        {"a number", 422, R"({"errors": {"age": 12}})", "age 12"},
        {"no errors", 500, R"({"message": "down"})", "Register attempt failed."},
        {"not json", 500, "not json", "Register attempt failed."},
        {"an empty body", 422, "", "Register attempt failed."},
    };
    service->addUser("taken", "taken@example.org", "pw");
    showRegistration();
    // Typed once for all rounds: a refusal has to leave these fields as they are for the rounds
    // after it.
    typeInto(*auth->regUser, "newbie");
    typeInto(*auth->regPass, "pw1");
    typeInto(*auth->regConfirm, "pw1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearForced();
        // The test on status also keeps the null body of the first case away from std::string,
        // which cannot be built from null.
        if (c.status) service->answer("/users.json", Forced{c.status, std::string(c.body)});
        auth->regEmail->set_text("taken@example.org");
        testsupport::LogCapture log;
        clickOn(*auth->regSubmit);
        answered();
        EXPECT_EQ(auth->regError->get_text(), c.shown);
        EXPECT_TRUE(auth->regSubmit->get_enabled());
        EXPECT_TRUE(log.hasMessage("Register Failed."));
        EXPECT_EQ(auth->regUser->get_text(), "newbie") << "nothing typed is lost";
        EXPECT_EQ(logins, 0);
    }
}

// Status 200 is not enough: without a user object holding both an id and a token the sign-in
// counts as failed, and nothing of a partial reply may be kept, such as the id 3 that came without
// a token.
TEST_F(AuthScreenTest, SignInRepliesWithoutTheUser)
{
    struct Case {
        const char* what;
        int status;
        const char* body;
    } cases[] = {
        {"no user", 200, "{}"},
        {"no id", 200, R"({"user": {"authentication_token": "t0k"}})"},
        {"no token", 200, R"({"user": {"id": 3}})"},
        {"user is a list", 200, R"({"user": [1, 2]})"},
        {"a bare number", 200, "17"},
        {"an empty body", 200, ""},
        {"not json", 200, "not json"},
        {"a server error", 500, R"({"error": "boom"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service->answer("/users/sign_in.json", Forced{c.status, std::string(c.body)});
        testsupport::LogCapture log;
        submitLogin("x@example.org", "pw");
        answered();
        EXPECT_EQ(auth->loginError->get_text(), "Login attempt failed.");
        // The next round clicks the same button, so it has to be enabled again.
        EXPECT_TRUE(auth->loginSubmit->get_enabled());
        EXPECT_EQ(logins, 0);
        EXPECT_EQ(model::User::id, 0);
        EXPECT_FALSE(world->user->authToken.has_value());
        EXPECT_TRUE(log.hasMessage("Login Failed."));
        EXPECT_EQ(auth->loginEmail->get_text(), "x@example.org");
    }
}

TEST_F(AuthScreenTest, RegistrationReplyWithoutTheUserStillSignsIn)
{
    // The account is made beforehand because the sign-in that follows the empty registration reply
    // needs one to succeed.
    auto account = service->addUser("cy", "cy@example.org", "pw9");
    service->answer("/users.json", Forced{200, std::string("{}")});
    testsupport::LogCapture log;
    showRegistration();
    submitRegistration("cy", "cy@example.org", "pw9", "pw9");
    ASSERT_TRUE(stepUntil([&] { return logins == 1; }));
    // The log text is "user" followed by the user of the reply, here null as the reply had none.
    EXPECT_TRUE(log.hasMessage("Register OK. usernull"));
    EXPECT_EQ(model::User::id, account.id);
}

// The registration itself succeeds and only the automatic sign-in fails. The message goes to the
// login form although it is hidden, and the registration form shows no error while its button
// stays disabled.
TEST_F(AuthScreenTest, FailedSignInAfterARegistrationLandsOnTheHiddenLoginForm)
{
    service->answer("/users/sign_in.json", Forced{401, std::string(R"({"error": "no"})")});
    showRegistration();
    submitRegistration("dee", "dee@example.org", "pw", "pw");
    ASSERT_TRUE(stepUntil([&] { return service->requestsFor("/users/sign_in.json").size() == 1; }));
    answered();
    EXPECT_TRUE(auth->regForm->visible());
    EXPECT_FALSE(auth->loginForm->visible());
    EXPECT_FALSE(auth->regSubmit->get_enabled());
    EXPECT_EQ(auth->loginError->get_text(), "Login attempt failed.");
    EXPECT_EQ(auth->regError->get_text(), "");
}

TEST_F(AuthScreenTest, CrossedRepliesReachTheirOwnForms)
{
    service->addUser("eve", "eve@example.org", "pw");
    service->answer("/users.json", Forced{422, std::string(R"({"errors": {"username": ["is taken"]}})")});
    // Both replies are kept back so that the two requests are open at the same time and the test
    // sets the order of the answers.
    service->hold("/users/sign_in.json");
    service->hold("/users.json");
    submitLogin("eve@example.org", "pw");
    showRegistration();
    submitRegistration("eve", "other@example.org", "x", "x");
    ASSERT_TRUE(stepUntil(
        [&] { return service->heldCount("/users/sign_in.json") == 1 && service->heldCount("/users.json") == 1; }));
    // The registration (the newer client) answers after the sign-in, and the other way round.
    service->release("/users/sign_in.json");
    ASSERT_TRUE(stepUntil([&] { return logins == 1; }));
    EXPECT_EQ(auth->regError->get_text(), "") << "the registration has not answered yet";
    service->release("/users.json");
    answered();
    EXPECT_EQ(auth->regError->get_text(), "username is taken");
    EXPECT_TRUE(auth->regSubmit->get_enabled());
    EXPECT_FALSE(auth->loginSubmit->get_enabled()) << "the sign-in succeeded";
    EXPECT_EQ(auth->loginError->get_text(), "");
    EXPECT_EQ(logins, 1);

    // A second registration attempt reaches only its own handler once.
    service->clearForced();
    testsupport::LogCapture log;
    // The password fields still hold "x" from the first attempt, so a new e-mail and user name are
    // enough. With the forced refusal gone the registration succeeds and signs in, the second
    // login of this test.
    auth->regEmail->set_text("third@example.org");
    auth->regUser->set_text("third");
    clickOn(*auth->regSubmit);
    ASSERT_TRUE(stepUntil([&] { return logins == 2; }));
    // Each message once: a handler left over from the first attempt would log it again.
    EXPECT_EQ(log.count("Register OK. user"), 1u);
    EXPECT_EQ(log.count("Login OK. user"), 1u);
}

TEST_F(AuthScreenTest, NoSecretReachesTheLogOrTheScreen)
{
    const std::string password = "S3cr3t-Pa55word";
    testsupport::LogCapture log;
    showRegistration();
    submitRegistration("fay", "fay@example.org", password, password);
    ASSERT_TRUE(stepUntil([&] { return logins == 1; }));
    ASSERT_TRUE(world->user->authToken.has_value());
    // Copied now, so the search below uses this token whatever the later attempts do to the stored
    // one.
    const std::string token = *world->user->authToken;
    // A failing sign-in and a refused registration as well.
    service->answer("/users/sign_in.json", Forced{401, std::string(R"({"error": "bad"})")});
    submitLogin("fay@example.org", password);
    answered();
    service->answer("/users.json", Forced{422, std::string(R"({"errors": {"email": ["has already been taken"]}})")});
    // A successful registration leaves the button disabled, so it is enabled by hand to send a
    // second one.
    auth->regSubmit->set_enabled(true);
    clickOn(*auth->regSubmit);
    answered();
    // With no lines captured the loop would check nothing and pass.
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    for (const auto* text : {&auth->loginError->get_text(), &auth->regError->get_text()}) {
        EXPECT_EQ(text->find(password), std::string::npos);
        EXPECT_EQ(text->find(token), std::string::npos);
    }
}

TEST_F(AuthScreenTest, RefusedConnection)
{
    // A service that is not there: the configuration names a port nobody listens on.
    const std::string dead = "http://127.0.0.1:1";
    package.file(app::Config::FILE, servicetest::configText(dead));
    // The file is replaced first, then the loaded configuration is dropped and read again, so the
    // screen's next request goes to the dead address.
    app::Config::reset();
    app::Config::create()->load();
    testsupport::LogCapture log;
    submitLogin("g@example.org", "pw");
    // The click disables the button and the failure enables it again, so this waits for the
    // connection error to come through.
    ASSERT_TRUE(stepUntil([&] { return auth->loginSubmit->get_enabled(); }));
    EXPECT_EQ(auth->loginError->get_text(), "Login attempt failed.");
    EXPECT_TRUE(log.hasMessage("Login Failed."));
    EXPECT_EQ(auth->loginEmail->get_text(), "g@example.org");
}
