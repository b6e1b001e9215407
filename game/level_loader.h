#pragma once
// LevelLoader: the tokenizer of level files. The server game and the level
// editor derive from it and take each line's arguments in
// processLevelLoadLine.
//
// Level text, as read here:
// - At most the first 32,768 bytes of a file (a longer file is logged with
//   its size); a NUL ends the text.
// - Carriage returns are dropped wherever they stand; a line feed ends a line.
// - Spaces and tabs separate arguments.
// - A double quote starts a quoted argument that runs to the next unescaped
//   double quote and may hold blanks and '#'. Inside it a backslash escapes
//   the next character: \n gives a line feed, \t a tab, \\ a backslash, any
//   other character itself. A line end inside quotes ends the argument and
//   the line. "" is an empty argument.
// - A double quote right after unquoted characters ends that argument and
//   starts a quoted one; characters right after a closing quote start a new
//   argument.
// - A '#' where an argument could start makes the rest of the line a comment;
//   inside an unquoted argument it is an ordinary character.
// - An argument keeps at most 99 characters and a line at most 128
//   arguments; the rest is dropped, each line so cut is logged (its number
//   and the words read of it), and levelWasCut() tells afterwards. Lines
//   without arguments are skipped.
//
// No allocation per line or argument: the arguments live in fixed buffers,
// valid only during the processLevelLoadLine call.

#include <cstdint>
#include <cstdio>

namespace orvane
{

class LevelLoader
{
public:
    static constexpr uint32_t max_args = 128;
    static constexpr uint32_t max_arg_length = 99;
    static constexpr uint32_t max_file_size = 32768;
    // The longest level path, "levels/" and the name.
    static constexpr uint32_t max_path_length = 255;

    enum class FileStatus
    {
        Read,
        // There is no such file.
        Missing,
        // The file exists but could not be opened or read whole.
        Unreadable,
    };

    virtual ~LevelLoader() = default;

    // The one path a level name stands for wherever a level is read or
    // written: "levels/<name>" in path (path_size bytes, at least
    // max_path_length + 1). False, with path empty, for a name whose path
    // would be longer than max_path_length: such a name is refused, never
    // cut to another file's.
    static bool levelFilePath(const char* name, char* path, uint32_t path_size);

    // One line with at least one argument.
    virtual void processLevelLoadLine(int32_t argc, const char** argv) = 0;

    // Reads and parses the file; a file that cannot be opened is logged
    // ("Unable to open level file %s!!") and gives no lines. A read that
    // fails part way gives the lines read so far and Unreadable.
    FileStatus initLevelFromFile(const char* path);
    // Parses NUL-terminated text line by line; returns 0.
    int32_t parseArgs(const char* text);
    // Whether the last file or text parsed lost something to the limits:
    // text past max_file_size or a NUL, an argument past max_arg_length, or
    // an argument past max_args on a line.
    bool levelWasCut() const { return mCut; }

private:
    enum class State
    {
        LineStart,
        Unquoted,
        Quoted,
        Escape,
        Comment,
    };

    // What the limits took from the line being read (bits).
    enum LineCut : uint32_t
    {
        WordCut = 1,
        WordsDropped = 2,
    };

    // Logs that the file at path, open as file, is read only in part.
    static void logCutFile(const char* path, FILE* file);
    // Logs the line being ended, which the limits cut.
    void logCutLine() const;
    // The next character, skipping carriage returns.
    char getNextChar();
    void addCharToArg(char c);
    void addArg();
    // Hands the line on when it has arguments and starts the next.
    void endLine();
    // One character in a state; returns the state for the next.
    State step(State state, char c);

    char* mArgv[max_args];
    char mArgBuffer[max_args][max_arg_length + 1];
    uint32_t mArgc = 0;
    uint32_t mArgLen = 0;
    const char* mChar = nullptr;
    bool mCut = false;
    // LineCut bits of the line being read, and its number from 1.
    uint32_t mLineCut = 0;
    uint32_t mLine = 1;
    // The path of the file being parsed, for log lines; null for text.
    const char* mSource = nullptr;
};

} // namespace orvane
