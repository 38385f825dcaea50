// pack_writer OUT.erp ENTRY... : writes one pack. Each ENTRY is four arguments, TYPE PACKTYPE NAME FILE (TYPE
// a ResourceType name such as "Shader" or its number), or "@LIST", a text file with one such entry per line
// (blank lines and lines starting with '#' ignored; FILE relative to the list's folder).

#include "tools/pack_writer/pack_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Opening in binary mode keeps the bytes as stored. When the file cannot be opened, *bytes is left
// as it was.
bool ReadFileBytes(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::ostringstream content;
    // An empty file inserts nothing and only sets the fail state of content, so it still ends as
    // an empty string and a true result.
    content << in.rdbuf();
    *bytes = content.str();
    return true;
}

// Each check comes before push_back, so a refused entry prints its reason and leaves the list as
// it was.
bool AddEntry(const std::string& type, const std::string& pack_type, const std::string& name,
              const std::string& file, std::vector<pack_writer::PackEntry>* entries)
{
    pack_writer::PackEntry entry;
    const int type_id = pack_writer::ResourceTypeOf(type);
    const int pack_type_id = pack_writer::ResourceTypeOf(pack_type);
    if (type_id < 0 || pack_type_id < 0)
    {
        std::fprintf(stderr, "pack_writer: bad type '%s' or pack type '%s' of '%s'\n", type.c_str(),
                     pack_type.c_str(), name.c_str());
        return false;
    }
    // 63 characters leave room for the NUL in the 64-byte field; BuildPack would cut a longer name
    // without a word.
    if (name.empty() || name.size() > 63)
    {
        std::fprintf(stderr, "pack_writer: name '%s' must have 1 to 63 characters\n", name.c_str());
        return false;
    }
    if (!ReadFileBytes(file, &entry.data))
    {
        std::fprintf(stderr, "pack_writer: cannot read '%s'\n", file.c_str());
        return false;
    }
    // The casts lose nothing, because ResourceTypeOf returns at most 255 and negative results were
    // refused above.
    entry.type = static_cast<uint8_t>(type_id);
    entry.pack_type = static_cast<uint8_t>(pack_type_id);
    entry.name = name;
    entries->push_back(entry);
    return true;
}

// Entries read before a bad line stay in the list, but main then exits without writing a pack.
bool AddList(const std::string& list, std::vector<pack_writer::PackEntry>* entries)
{
    std::ifstream in(list);
    if (!in)
    {
        std::fprintf(stderr, "pack_writer: cannot read list '%s'\n", list.c_str());
        return false;
    }
    // The slash is kept, so "lists/a.txt" gives "lists/". A list without a slash gives an empty
    // folder, and its files are looked up from the working directory.
    const size_t slash = list.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : list.substr(0, slash + 1);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string type, pack_type, name, file;
        // Extraction fails on a line of nothing but whitespace. The '#' test looks at the first
        // word, so indented comments are skipped too.
        if (!(words >> type) || type[0] == '#')
        {
            continue;
        }
        if (!(words >> pack_type >> name >> file))
        {
            std::fprintf(stderr, "pack_writer: '%s': line '%s' needs TYPE PACKTYPE NAME FILE\n", list.c_str(),
                         line.c_str());
            return false;
        }
        if (!AddEntry(type, pack_type, name, file[0] == '/' ? file : folder + file, entries))
        {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: pack_writer OUT.erp [TYPE PACKTYPE NAME FILE | @LIST]...\n");
        return 2;
    }
    std::vector<pack_writer::PackEntry> entries;
    // The loop body advances i itself: by one for a list, by four for an entry.
    for (int i = 2; i < argc;)
    {
        const std::string word = argv[i];
        if (word[0] == '@')
        {
            if (!AddList(word.substr(1), &entries))
            {
                return 1;
            }
            ++i;
            continue;
        }
        if (i + 3 >= argc)
        {
            std::fprintf(stderr, "pack_writer: entry '%s' needs TYPE PACKTYPE NAME FILE\n", argv[i]);
            return 2;
        }
        if (!AddEntry(argv[i], argv[i + 1], argv[i + 2], argv[i + 3], &entries))
        {
            return 1;
        }
        i += 4;
    }
    // The output is opened only after every entry has been read, so a bad argument leaves an
    // existing pack untouched.
    if (!pack_writer::WritePack(argv[1], entries))
    {
        std::fprintf(stderr, "pack_writer: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
