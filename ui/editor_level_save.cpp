// Writing the edited level back, and trying it out: the fixed order of the
// written file (game type, teams, set-aside lines, items), each word in the
// level reader's quoting and each number in the shortest text that reads
// back to the same value.

#include "ui/editor_user_interface.h"

#include "core/log.h"
#include "game/game_services.h"
#include "game/main.h"
#include "ui/file_replace.h"

#include <charconv>
#include <cstring>
#include <string>

namespace orvane
{

namespace
{

// The bare name given to the game's level list for a test run, and below it the path the test
// level is saved to.
constexpr const char* test_level_name = "editor.tmp";
constexpr const char* test_level_path = "levels/editor.tmp";

// One level line being written, with what the level reader would make of it
// checked as it grows.
class LineWriter
{
public:
    // Appends to the caller's text; the keyword serves only to name the line in a refusal message.
    LineWriter(std::string& text, const char* keyword) : mText(text), mKeyword(keyword) {}

    void word(const char* token)
    {
        mWords++;
        // An overlong word is only noted here; end turns it into the refusal.
        mTooLong = mTooLong || strlen(token) > LevelLoader::max_arg_length;
        // The buffer holds twice the token's length plus three. c_str() then stops at the escaped
        // text's terminator, so the unused zero tail is not appended.
        std::string escaped(strlen(token) * 2 + 3, '\0');
        escapeString(token, escaped.data(), uint32_t(escaped.size()));
        // Words after the first are separated by one space, so no space comes before the newline.
        if(mWords > 1)
            mText += ' ';
        mText += escaped.c_str();
    }
    void number(float value)
    {
        char digits[32];
        // One byte is held back for the terminator. to_chars with no format writes the shortest
        // text that reads back to the same float: 0.1f writes "0.1" and 1.0f writes "1".
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits - 1, value);
        *result.ptr = 0;
        word(digits);
    }
    void number(int32_t value) { word(std::to_string(value).c_str()); }

    // False, with the reason, when the reader would cut the line.
    bool end(string& message)
    {
        // The newline is added even to a refused line, so the text always stays whole lines; only
        // the message and the result carry the refusal.
        mText += '\n';
        // When a line is both too long in words and has an overlong word, the word count is the
        // reason given.
        if(mWords > LevelLoader::max_args)
            message = format_string("Not saved: a %s line has %u words, more than a level line holds (%u)", mKeyword,
                                    mWords, LevelLoader::max_args);
        else if(mTooLong)
            message = format_string("Not saved: a %s line has a word longer than %u characters", mKeyword,
                                    LevelLoader::max_arg_length);
        return mWords <= LevelLoader::max_args && !mTooLong;
    }

private:
    std::string& mText;
    const char* mKeyword;
    uint32_t mWords = 0;
    bool mTooLong = false;
};

} // namespace

// Writes every line even after one fails, so ok is false if any line failed, and why holds the
// message of the last line that failed.
bool EditorUserInterface::buildLevelText(string& result, string& why) const
{
    std::string text;
    bool ok = true;

    // The name is kept without its "GameType" ending; the ending is added back here.
    const string game_type = format_string("%sGameType", gameTypeName.c_str());
    LineWriter type_line(text, "GameType");
    type_line.word(game_type.c_str());
    for(const string& arg : gameTypeArgs)
        type_line.word(arg.c_str());
    // end is called before the && so that it runs for every line, not only until the first
    // failure.
    ok = type_line.end(why) && ok;

    // Teams are written in list order, and that order is what items' team numbers refer to.
    for(const Team& team : teams)
    {
        LineWriter line(text, "Team");
        line.word("Team");
        line.word(team.name.c_str());
        line.number(team.color.r);
        line.number(team.color.g);
        line.number(team.color.b);
        for(const string& arg : team.extraArgs)
            line.word(arg.c_str());
        ok = line.end(why) && ok;
    }

    for(const array<string>& tokens : extraLines)
    {
        LineWriter line(text, tokens[0].c_str());
        for(const string& token : tokens)
            line.word(token.c_str());
        ok = line.end(why) && ok;
    }

    for(const WorldItem& item : items)
    {
        LineWriter line(text, item.rec().name);
        line.word(item.rec().name);
        for(const string& arg : item.extraArgs)
            line.word(arg.c_str());
        if(item.rec().hasWidth)
            line.number(item.width);
        if(item.rec().hasTeam)
            line.number(item.team);
        for(const vec2& v : item.vertices)
        {
            line.number(v.x);
            line.number(v.y);
        }
        // The unpaired word goes after the vertices, where the reader found it.
        for(const string& arg : item.unpairedArgs)
            line.word(arg.c_str());
        ok = line.end(why) && ok;
    }

    // The size is checked only when every line passed, so a line's refusal message is never
    // replaced.
    if(ok && text.size() > LevelLoader::max_file_size)
    {
        why = format_string("Not saved: the level would be %u bytes, more than a level file holds (%u)",
                                uint32_t(text.size()), LevelLoader::max_file_size);
        ok = false;
    }
    // The text is handed back even when it is refused; rememberSavedLevel and mayQuit compare it
    // without looking at the result.
    result.set(text.data(), uint32_t(text.size()));
    return ok;
}

// overLoadedFile marks a save over the file the level was read from. The three load states refuse
// only that save, so a test save still goes ahead.
bool EditorUserInterface::saveLevelAs(const char* path, bool overLoadedFile)
{
    if(overLoadedFile && loadState == LoadState::NameTooLong)
    {
        showMessage("Not saved: the level name is too long for a level file");
        return false;
    }
    if(overLoadedFile && loadState == LoadState::Cut)
    {
        showMessage("Not saved: this level was cut short when read, and saving would lose the rest");
        return false;
    }
    if(overLoadedFile && loadState == LoadState::Unreadable)
    {
        showMessage("Not saved: this level could not be read, and saving would replace it");
        return false;
    }
    string text, error;
    if(!buildLevelText(text, error))
    {
        showMessage(error.c_str());
        return false;
    }
    // A backup is kept only when saving over the loaded file, and only the first time that path is
    // saved, as recorded in backedUp.
    bool keep_backup = overLoadedFile;
    for(const string& saved : backedUp)
        keep_backup = keep_backup && strcmp(saved.c_str(), path) != 0;
    if(!replaceFileSafely(path, text.c_str(), text.length(), keep_backup, error))
    {
        ORVANE_LOG("orvane_game", "Level not saved: %s", error.c_str());
        showMessage(format_string("Not saved: %s", error.c_str()).c_str());
        return false;
    }
    if(keep_backup)
        backedUp.push_back(string(path));
    clearMessage();
    return true;
}

bool EditorUserInterface::saveLevel()
{
    if(!saveLevelAs(editPath.c_str(), true))
        return false;
    // The saved text becomes the baseline that mayQuit compares against.
    rememberSavedLevel();
    showMessage(format_string("Saved %s", editPath.c_str()).c_str(), true);
    return true;
}

void EditorUserInterface::rememberSavedLevel()
{
    string why;
    // The text is stored whether or not it would pass, so the comparison is of contents only.
    buildLevelText(savedText, why);
    // With this emptied, a later QUIT with unsaved changes warns again.
    quitWarnedText = "";
}

bool EditorUserInterface::mayQuit()
{
    string text, why;
    buildLevelText(text, why);
    // Leaving is allowed when the text matches the last save, or matches the text already warned
    // about; so a second QUIT with no edit in between leaves.
    if(!strcmp(text.c_str(), savedText.c_str()) || !strcmp(text.c_str(), quitWarnedText.c_str()))
        return true;
    quitWarnedText = text;
    showMessage("unsaved changes: QUIT again to leave");
    return false;
}

void EditorUserInterface::testLevel()
{
    if(!saveLevelAs(test_level_path, false))
    {
        // The editor is reactivated so that the refusal message shows.
        activate();
        return;
    }
    if(gameServices().serverGame)
        endGame();
    GameSettings& settings = gameServices().settings;
    // levelList is swapped only around hostGame and restored right after, whether or not hosting
    // worked.
    const char* const held = settings.levelList;
    settings.levelList = test_level_name;
    // On before the game is hosted: joining it may already fail, and that
    // road must lead back here.
    testRunning = true;
    const bool hosted = hostGame(false, address(named_address::none, 28000));
    settings.levelList = held;
    if(!hosted)
    {
        testRunning = false;
        showMessage("The test game could not be hosted on port 28000");
        activate();
    }
}

void EditorUserInterface::endTestRun(const char* why)
{
    testRunning = false;
    // A null or empty reason only clears the flag and keeps any message already shown.
    if(why && why[0])
        showMessage(why);
}

void EditorUserInterface::showMessage(const char* text, bool done)
{
    message = text;
    messageTimeLeft = message_time;
    messageHeld = false;
    // done selects the green colour in render; otherwise the message is drawn red.
    messageSaysDone = done;
}

void EditorUserInterface::clearMessage()
{
    showMessage("");
    // showMessage starts the timer, so it is zeroed afterwards; render draws no message while
    // messageTimeLeft is 0.
    messageTimeLeft = 0;
}

void EditorUserInterface::showMessageUntilInput(const char* text)
{
    showMessage(text);
    // Set after showMessage, which always drops the hold.
    messageHeld = true;
}

} // namespace orvane
