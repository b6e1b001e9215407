/*
 * Reads a level file into a stack buffer and splits its text, line by line, into words that it
 * hands to processLevelLoadLine of the derived class. parseArgs drives a per-character state
 * machine. getNextChar feeds step, which grows the current word through addCharToArg and closes it
 * through addArg, and each line end calls endLine. The words live in mArgBuffer, with mArgv
 * pointing at them, so the next line overwrites them. mCut gathers every loss to the limits across
 * one parse.
 */
#include "game/level_loader.h"

#include "core/log.h"
#include "game/level_words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace orvane
{

bool LevelLoader::levelFilePath(const char* name, char* path, uint32_t path_size)
{
    const int length = snprintf(path, path_size, "levels/%s", name);
    // snprintf gives the length the whole path needs, not what fit. Name "a" gives 8 ("levels/a")
    // and passes, while a name giving 300 fails even with a larger buffer.
    if(length >= 0 && uint32_t(length) <= max_path_length && uint32_t(length) < path_size)
        return true;
    path[0] = 0;
    return false;
}

LevelLoader::FileStatus LevelLoader::initLevelFromFile(const char* path)
{
    mCut = false;
    FILE* const file = fopen(path, "rb");
    if(!file)
    {
        const bool missing = errno == ENOENT;
        ORVANE_LOG("orvane_game", "Unable to open level file %s!!", path);
        return missing ? FileStatus::Missing : FileStatus::Unreadable;
    }
    // One byte past the limit tells a longer file.
    char text[max_file_size + 2];
    const size_t length = fread(text, 1, max_file_size + 1, file);
    const bool failed = ferror(file) != 0;
    const bool too_long = length > max_file_size;
    if(too_long)
        logCutFile(path, file);
    fclose(file);
    if(failed)
        ORVANE_LOG("orvane_game", "Unable to read level file %s: %s", path, strerror(errno));
    // kept is at most max_file_size, so the terminator lands inside the max_file_size + 2 buffer
    // and drops the extra byte read to detect a longer file.
    const size_t kept = too_long ? max_file_size : length;
    text[kept] = 0;
    mSource = path;
    // parseArgs resets mCut itself, which is why the file's own losses are merged in only after it
    // returns.
    parseArgs(text);
    mSource = nullptr;
    // parseArgs stopped at the first NUL, so a strlen below kept means part of the file was never
    // parsed.
    const size_t before_nul = strlen(text);
    if(before_nul < kept)
        ORVANE_LOG("orvane_game", "Level file %s holds a NUL byte after %u bytes; the rest is not read", path,
                   uint32_t(before_nul));
    mCut = mCut || too_long || before_nul < kept;
    // A failed read still parses and hands on whatever bytes arrived before the failure.
    return failed ? FileStatus::Unreadable : FileStatus::Read;
}

// A level played cut must say so: the players see what the file's first
// part holds, not what its author wrote.
void LevelLoader::logCutFile(const char* path, FILE* file)
{
    struct stat status;
    if(fstat(fileno(file), &status) == 0)
        ORVANE_LOG("orvane_game", "Level file %s has %lld bytes; only its first %u are read", path,
                   (long long)status.st_size, max_file_size);
    else
        ORVANE_LOG("orvane_game", "Level file %s is longer than %u bytes; only its first %u are read", path,
                   max_file_size, max_file_size);
}

char LevelLoader::getNextChar()
{
    // Carriage returns vanish even inside quotes, so "\r\n" ends a line exactly as "\n" does.
    while(*mChar == '\r')
        mChar++;
    const char c = *mChar;
    // The cursor stays on the NUL, so later calls keep returning 0.
    if(c)
        mChar++;
    return c;
}

void LevelLoader::addCharToArg(char c)
{
    // Characters past 99 in a word set WordCut. Characters of any word beyond the 128th set
    // WordsDropped, since mArgc already equals max_args.
    if(mArgc < max_args && mArgLen < max_arg_length)
        mArgBuffer[mArgc][mArgLen++] = c;
    else if(mArgc < max_args)
        mLineCut |= WordCut;
    else
        mLineCut |= WordsDropped;
}

void LevelLoader::addArg()
{
    if(mArgc >= max_args)
        mLineCut |= WordsDropped;
    if(mArgc < max_args)
    {
        // mArgLen is at most max_arg_length and each row holds max_arg_length + 1 bytes, so the
        // terminator fits.
        mArgBuffer[mArgc][mArgLen] = 0;
        mArgc++;
    }
    mArgLen = 0;
}

void LevelLoader::endLine()
{
    if(mLineCut)
        logCutLine();
    mCut = mCut || mLineCut;
    // Lines holding only blanks or a comment reach no processLevelLoadLine call but still count in
    // mLine.
    if(mArgc)
        processLevelLoadLine(int32_t(mArgc), const_cast<const char**>(mArgv));
    mArgc = 0;
    mArgLen = 0;
    mLineCut = 0;
    mLine++;
}

// One line for each line the limits cut, naming it by its number and the
// words that are read of it.
void LevelLoader::logCutLine() const
{
    char reason[128];
    if(mLineCut == (WordCut | WordsDropped))
        snprintf(reason, sizeof reason, "a word is cut to %u characters and the words after the %u-th are dropped",
                 max_arg_length, max_args);
    else if(mLineCut == WordCut)
        snprintf(reason, sizeof reason, "a word is cut to %u characters", max_arg_length);
    else
        snprintf(reason, sizeof reason, "the words after the %u-th are dropped", max_args);
    ORVANE_LOG("orvane_game", "%s line %u: %s; read as: %s", mSource ? mSource : "Level text", mLine, reason,
               LevelLineWords(int32_t(mArgc), mArgv).c_str());
}

LevelLoader::State LevelLoader::step(State state, char c)
{
    const bool line_end = c == '\n' || c == 0;
    switch(state)
    {
    case State::LineStart:
        if(c == ' ' || c == '\t')
            return State::LineStart;
        if(c == '"')
            return State::Quoted;
        if(c == '#')
            return State::Comment;
        addCharToArg(c);
        return State::Unquoted;
    case State::Unquoted:
        if(c == ' ' || c == '\t' || line_end || c == '"')
        {
            addArg();
            // Example: ab"cd" yields the word ab, then the quoted word cd.
            return c == '"' ? State::Quoted : State::LineStart;
        }
        addCharToArg(c);
        return State::Unquoted;
    case State::Quoted:
        if(c == '"' || line_end)
        {
            addArg();
            return State::LineStart;
        }
        if(c == '\\')
            return State::Escape;
        addCharToArg(c);
        return State::Quoted;
    case State::Escape:
        if(line_end)
        {
            addArg();
            return State::LineStart;
        }
        addCharToArg(c == 'n' ? '\n' : c == 't' ? '\t' : c);
        return State::Quoted;
    case State::Comment:
        return State::Comment;
    }
    return State::LineStart;
}

int32_t LevelLoader::parseArgs(const char* text)
{
    mCut = false;
    mArgc = 0;
    mArgLen = 0;
    mLineCut = 0;
    mLine = 1;
    mChar = text;
    for(uint32_t i = 0; i < max_args; i++)
        mArgv[i] = mArgBuffer[i];
    State state = State::LineStart;
    for(;;)
    {
        const char c = getNextChar();
        // A line end in the line-start and comment states completes nothing.
        if(c == '\n' || c == 0)
        {
            // Passing the line end to step closes a word still open, so an unterminated quote or a
            // trailing backslash still yields its word.
            if(state != State::LineStart && state != State::Comment)
                step(state, c);
            endLine();
            // The NUL also ends the last line through endLine above.
            if(c == 0)
                return 0;
            state = State::LineStart;
            continue;
        }
        state = step(state, c);
    }
}

} // namespace orvane
