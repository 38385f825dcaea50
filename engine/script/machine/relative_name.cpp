#include "engine/script/machine/relative_name.h"

#include <cstring>

namespace
{
// The base is cut at a dot (dot true, at its position), at its end, or at its start (at 0, dot false).
// Without tail mode the part in front of the cut is kept, in tail mode the part behind it.
std::string Keep(const std::string& base, size_t at, bool dot, bool tail)
{
    if (!tail)
        return base.substr(0, at);
    if (dot)
        return base.substr(at + 1);
    return at == 0 ? base : std::string();
}
} // namespace

std::string RelativeName(const char* relative, const char* base_text)
{
    const std::string base = base_text ? base_text : "";
    const char* r = relative ? relative : "";
    bool tail = false;
    if (*r == '|')
    {
        ++r;
        tail = true;
    }

    std::string result;
    const char* rest = r;
    if (*r == '.')
    {
        size_t dots = 0;
        while (r[dots] == '.')
            ++dots;
        size_t cut = base.size();
        bool dot = false;
        for (size_t k = 1; k < dots; ++k)
        {
            const size_t found = cut == 0 ? std::string::npos : base.rfind('.', cut - 1);
            if (found == std::string::npos)
            {
                cut = 0;
                dot = false;
                break;
            }
            cut = found;
            dot = true;
        }
        result = Keep(base, cut, dot, tail);
        rest = r + dots - 1;
    }
    else if (*r == '\\')
    {
        size_t dots = 0;
        while (r[1 + dots] == '.')
            ++dots;
        if (dots == 0)
        {
            result = tail ? base + "." : std::string();
            rest = r + 1;
        }
        else
        {
            size_t cut = base.size();
            bool dot = false;
            size_t found = 0;
            for (size_t i = 0; i < base.size(); ++i)
            {
                if (base[i] == '.' && ++found == dots)
                {
                    cut = i;
                    dot = true;
                    break;
                }
            }
            result = Keep(base, cut, dot, tail);
            rest = r + dots;
        }
    }

    if (std::strcmp(rest, ".") == 0)
        return result;
    if (result.empty() && *rest == '.')
        ++rest;
    result += rest;
    return result;
}
