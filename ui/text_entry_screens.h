#pragma once
// The three line-entry screens: the player's name, a server's password and
// the administrator password.
//
// A server password belongs to the server that asked for it: the password
// screen remembers the server that refused the connection for want of one,
// joins it again when the line is accepted, and gives its line to the
// connect requests to that server only (passwordFor); every other server
// is sent an empty password. When that server refuses the password it was
// sent, the screen asks again and says so above the prompt.
//
// Members of the screens object, for the whole run. Main thread only.

#include "notify_sockets/address.h"
#include "ui/text_entry_user_interface.h"

namespace orvane
{

class Screens;

// Keeps its line across activations: the name outlives a return to it.
class NameEntryUserInterface : public TextEntryUserInterface
{
public:
    explicit NameEntryUserInterface(Screens& screens);
    // The name's hash (hash_buffer) modulo 5 becomes the options' voice pack
    // and ship colour; then the main menu.
    void onAccept(const char* text) override;

    // The voice pack and colour a name stands for.
    static uint32_t nameChoice(const char* name);

private:
    Screens& screens;
};

// Masked, and empty at each activation; the line stays after it is
// accepted, for the connect requests that follow.
class PasswordEntryUserInterface : public TextEntryUserInterface
{
public:
    explicit PasswordEntryUserInterface(Screens& screens);

    // The server that refused the connection; whether it refused a password
    // this screen gave it is kept until the next server or password.
    void setConnectServer(const address& server);
    const address& getConnectServer() const { return connectServer; }
    bool wasRefused() const { return refused; }
    // The prompt, and above it the refusal when there was one.
    void render() override;
    // The line for a connect request to server: empty unless server is the
    // one this screen was opened for.
    const char* passwordFor(const address& server) const;

    // Joins the server again.
    void onAccept(const char* text) override;
    // The main menu.
    void onEscape() override;

private:
    Screens& screens;
    address connectServer;
    bool hasServer = false;
    bool refused = false;
};

// Drawn over the darkened game; masked, empty at each activation.
class AdminPasswordEntryUserInterface : public TextEntryUserInterface
{
public:
    static constexpr float dimming = 0.5f;

    explicit AdminPasswordEntryUserInterface(Screens& screens);
    void render() override;
    // Back to the game; the password goes to the server when connected.
    void onAccept(const char* text) override;
    void onEscape() override;

private:
    Screens& screens;
};

} // namespace orvane
