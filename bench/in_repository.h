#pragma once
// The repository's root as the working directory for as long as one of these
// lives: the game reads its models and images relative to its folder, and
// the models name their images relative to it.

#include "tests/lumarc/shipped_art.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench
{

class in_repository
{
public:
    in_repository()
    {
        if(!getcwd(previous, sizeof previous) || chdir(orvane::test::repository_root().c_str()) != 0)
        {
            fprintf(stderr, "cannot enter %s\n", orvane::test::repository_root().c_str());
            abort();
        }
    }
    ~in_repository() { (void)chdir(previous); }
    in_repository(const in_repository&) = delete;
    in_repository& operator=(const in_repository&) = delete;

private:
    char previous[PATH_MAX];
};

} // namespace bench
