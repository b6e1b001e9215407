/*
 * Reads the start-up argument list in steps against a table of option rules. Each rule says
 * whether the argument behind the option is its value and names a handler that writes the settings
 * or the start-up flags. Handlers check their values through the number, fraction and address
 * readers, which log an error naming the option and return false. readCommandLine stops at the
 * first false, so settings written before an error stay written.
 */
#include "platform/command_line.h"

#include "core/log.h"
#include "game/server_game.h"
#include "platform/settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orvane
{

namespace
{

// Only none changes the stepping; optional and required both consume the next argument whenever
// one exists, even another option such as "-window", which the address form check then refuses.
enum class value_use
{
    none,     // the option stands alone
    optional, // the argument behind it, when there is one, is its value
    required, // without an argument behind it the option is an error
};

// Applies one option; value is null when the option has none. False after
// logging an error.
using option_handler = bool (*)(const char* option, const char* value, OrvaneSettings& settings,
                                StartupFlags& flags);

struct option_rule
{
    const char* name;
    value_use use;
    option_handler apply;
};

// digits skips one sign so the first character after it must be a digit: " 5", "" and "-" are
// refused although strtol would skip blanks or parse nothing. *end catches "5x" and ERANGE catches
// overflow; "+7" with 0 to 10 gives 7.
bool read_whole_number(const char* option, const char* text, long min, long max, long& out)
{
    const char* digits = (text[0] == '-' || text[0] == '+') ? text + 1 : text;
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    if(!isdigit((unsigned char)digits[0]) || *end != 0 || errno == ERANGE || value < min || value > max)
    {
        ORVANE_LOG("orvane_game", "Error: %s: \"%s\" is not a whole number from %ld to %ld", option, text, min, max);
        return false;
    }
    out = value;
    return true;
}

// end == text refuses empty or non-numeric text, the isspace test refuses the leading blanks
// strtod skips, and isfinite refuses "nan", which would pass both range tests because comparisons
// with NaN are false. "0.25" gives 0.25f, "1.5" is refused.
bool read_fraction(const char* option, const char* text, float& out)
{
    char* end = nullptr;
    const double value = strtod(text, &end);
    if(end == text || *end != 0 || isspace((unsigned char)text[0]) || !std::isfinite(value) || value < 0 ||
       value > 1)
    {
        ORVANE_LOG("orvane_game", "Error: %s: \"%s\" is not a number from 0 to 1", option, text);
        return false;
    }
    out = float(value);
    return true;
}

// Case-insensitive, so "ip:" and "Ip:" count as the prefix too.
bool has_ip_prefix(const char* text)
{
    return strncasecmp(text, "IP:", 3) == 0;
}

// "host" or "host:port": the host of letters, digits, dots and hyphens,
// starting with a letter or digit (so a swallowed option such as "-levels"
// never reaches the resolver), and a port of 1 to 5 digits.
bool address_form_is_good(const char* text)
{
    const char* const host = has_ip_prefix(text) ? text + 3 : text;
    const char* const colon = strchr(host, ':');
    const size_t host_length = colon ? size_t(colon - host) : strlen(host);
    const size_t host_characters =
        strspn(host, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
    if(host_length == 0 || host_characters < host_length || !isalnum((unsigned char)host[0]))
        return false;
    if(!colon)
        return true;
    const char* const port = colon + 1;
    const size_t digits = strspn(port, "0123456789");
    return digits >= 1 && digits <= 5 && port[digits] == 0 && atol(port) <= 65535;
}

// A null value means an optional address option was the last argument, so out keeps its default.
bool take_address(const char* option, const char* value, address& out)
{
    return !value || readAddressOption(option, value, out);
}

bool take_server(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    // The flags are set before the address is checked; after a bad address they remain set, but
    // reading stops.
    flags.hosting = true;
    flags.listenServer = true;
    return take_address(option, value, settings.bindAddress);
}

bool take_connect(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    flags.joining = true;
    return take_address(option, value, settings.connectAddress);
}

bool take_dedicated(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    // Dedicated hosting turns the local client off.
    flags.client = false;
    flags.hosting = true;
    settings.dedicated = true;
    return take_address(option, value, settings.bindAddress);
}

bool take_master(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    // Stored as given; no form check is made here.
    settings.masterServerAddressText = value;
    return true;
}

bool take_loss(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    return read_fraction(option, value, settings.simulatedLoss);
}

bool take_lag(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    long lag = 0;
    // Range is 0 to max_simulated_lag, 10000 milliseconds.
    if(!read_whole_number(option, value, 0, max_simulated_lag, lag))
        return false;
    settings.simulatedLag = int32_t(lag);
    return true;
}

bool take_name(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    flags.playerName = value;
    flags.nameGiven = true;
    return true;
}

// An empty value is still stored, as an empty string; the warning names only the option, never the
// password text.
void take_password(const char* option, const char* value, string& password)
{
    password = value;
    if(value[0] == 0)
        ORVANE_LOG("orvane_game", "Warning: %s is empty: no password is set", option);
}

bool take_server_password(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    take_password(option, value, settings.serverPassword);
    return true;
}

bool take_admin_password(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    take_password(option, value, settings.adminPassword);
    return true;
}

bool take_levels(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    // Empty text also matches, since strspn and strlen are both 0.
    if(strspn(value, " \t") == strlen(value))
    {
        ORVANE_LOG("orvane_game", "Error: %s names no level file", option);
        return false;
    }
    settings.levelList = value;
    return true;
}

bool take_host_name(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    settings.hostName = value;
    return true;
}

bool take_max_players(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    long players = 0;
    // At least one player, at most max_max_players.
    if(!read_whole_number(option, value, 1, max_max_players, players))
        return false;
    settings.maxPlayers = int32_t(players);
    return true;
}

bool take_window(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    flags.windowed = true;
    return true;
}

bool take_edit(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    flags.editName = value;
    flags.edit = true;
    return true;
}

bool take_bots(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    long bots = 0;
    // Bots are enabled even when the count is 0.
    if(!read_whole_number(option, value, 0, ServerGame::max_bots_per_team, bots))
        return false;
    settings.botsEnabled = true;
    settings.defaultBotsPerTeam = int32_t(bots);
    return true;
}

bool take_bot_skill(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    long skill = 0;
    if(!read_whole_number(option, value, 0, 3, skill))
        return false;
    settings.botDifficulty = int32_t(skill);
    return true;
}

// Accepts only values that read as 0 or 1, signed forms such as "+1" or "-0" included.
bool read_switch(const char* option, const char* value, bool& out)
{
    long on = 0;
    if(!read_whole_number(option, value, 0, 1, on))
        return false;
    out = on != 0;
    return true;
}

bool take_bot_fill(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    return read_switch(option, value, settings.botsFillToLargestTeam);
}

bool take_bot_chat(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    return read_switch(option, value, settings.botChat);
}

bool take_bot_log(const char* option, const char* value, OrvaneSettings& settings, StartupFlags& flags)
{
    return read_switch(option, value, settings.aiDebugLog);
}

// Names are unique, so the case-insensitive lookup finds at most one entry; the use column alone
// decides how far readCommandLine steps.
const option_rule rules[] = {
    {"-server", value_use::optional, take_server},
    {"-connect", value_use::optional, take_connect},
    {"-master", value_use::required, take_master},
    {"-loss", value_use::required, take_loss},
    {"-lag", value_use::required, take_lag},
    {"-dedicated", value_use::optional, take_dedicated},
    {"-name", value_use::required, take_name},
    {"-password", value_use::required, take_server_password},
    {"-adminpassword", value_use::required, take_admin_password},
    {"-levels", value_use::required, take_levels},
    {"-hostname", value_use::required, take_host_name},
    {"-maxplayers", value_use::required, take_max_players},
    {"-window", value_use::none, take_window},
    {"-edit", value_use::required, take_edit},
    {"-bots", value_use::required, take_bots},
    {"-botskill", value_use::required, take_bot_skill},
    {"-botfill", value_use::required, take_bot_fill},
    {"-botchat", value_use::required, take_bot_chat},
    {"-botlog", value_use::required, take_bot_log},
};

// Linear case-insensitive scan: "-SERVER" finds "-server"; null for names not in the table.
const option_rule* find_rule(const char* name)
{
    for(const option_rule& rule : rules)
        if(strcasecmp(rule.name, name) == 0)
            return &rule;
    return nullptr;
}

} // namespace

bool readAddressOption(const char* option, const char* text, address& out)
{
    address parsed;
    // The form check runs first, so text such as a swallowed "-levels" never reaches parsed.set;
    // out is assigned only after both checks pass.
    if(!address_form_is_good(text) || !parsed.set(text, true, 0))
    {
        ORVANE_LOG("orvane_game", "Error: %s: \"%s\" is not an address ([IP:]host[:port]) of a known host", option,
                   text);
        return false;
    }
    out = parsed;
    return true;
}

bool readMasterServerOption(const char* text, address& out)
{
    // "none" in any case means no master server: host named_address::none and port 0.
    if(strcasecmp(text, "none") == 0)
    {
        out = address(named_address::none, 0);
        return true;
    }
    return readAddressOption("-master", text, out);
}

bool isPasswordOption(const char* argument)
{
    // Whole-argument, case-insensitive match on the two password options only.
    return strcasecmp(argument, "-password") == 0 || strcasecmp(argument, "-adminpassword") == 0;
}

bool readCommandLine(const array<string>& arguments, OrvaneSettings& settings, StartupFlags& flags)
{
    uint32_t step = 2;
    for(uint32_t i = 0; i < arguments.size(); i += step)
    {
        const char* const name = arguments[i].c_str();
        const char* value = i + 1 < arguments.size() ? arguments[i + 1].c_str() : nullptr;
        const option_rule* const rule = find_rule(name);
        // Reset every pass, so only an option without a value steps by one.
        step = 2;
        if(!rule)
        {
            // Behind a password option it may be a password: the log's rule.
            const bool secret = i > 0 && isPasswordOption(arguments[i - 1].c_str());
            // For ["-name", "-password", "secret"], "-name" takes "-password" as its value,
            // "secret" is then looked up here, and it is logged as "****". The skip of two also
            // passes over the next argument, even a real option.
            ORVANE_LOG("orvane_game", "Ignoring unknown option %s and the argument behind it",
                       secret ? "****" : name);
            continue;
        }
        if(rule->use == value_use::none)
        {
            // The argument behind stays unread, so the next pass reads it as an option.
            value = nullptr;
            step = 1;
        }
        else if(rule->use == value_use::required && !value)
        {
            // A required value can be missing only at the end of the list.
            ORVANE_LOG("orvane_game", "Error: %s needs a value", rule->name);
            return false;
        }
        // The handler gets the table's spelling of the name, so its log lines show the option in
        // lower case whatever case was typed.
        if(!rule->apply(rule->name, value, settings, flags))
            return false;
    }
    return true;
}

} // namespace orvane
