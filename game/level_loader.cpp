#include "game/level_loader.h"

#include "core/log.h"

#include <cstdio>

namespace orvane
{

void LevelLoader::initLevelFromFile(const char* path)
{
    FILE* const file = fopen(path, "rb");
    if(!file)
    {
        ORVANE_LOG("orvane_game", "Unable to open level file %s!!", path);
        return;
    }
    char text[max_file_size + 1];
    const size_t length = fread(text, 1, max_file_size, file);
    fclose(file);
    text[length] = 0;
    parseArgs(text);
}

char LevelLoader::getNextChar()
{
    while(*mChar == '\r')
        mChar++;
    const char c = *mChar;
    if(c)
        mChar++;
    return c;
}

void LevelLoader::addCharToArg(char c)
{
    if(mArgc < max_args && mArgLen < max_arg_length)
        mArgBuffer[mArgc][mArgLen++] = c;
}

void LevelLoader::addArg()
{
    if(mArgc < max_args)
    {
        mArgBuffer[mArgc][mArgLen] = 0;
        mArgc++;
    }
    mArgLen = 0;
}

void LevelLoader::endLine()
{
    if(mArgc)
        processLevelLoadLine(int32_t(mArgc), const_cast<const char**>(mArgv));
    mArgc = 0;
    mArgLen = 0;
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
    mArgc = 0;
    mArgLen = 0;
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
            if(state != State::LineStart && state != State::Comment)
                step(state, c);
            endLine();
            if(c == 0)
                return 0;
            state = State::LineStart;
            continue;
        }
        state = step(state, c);
    }
}

} // namespace orvane
