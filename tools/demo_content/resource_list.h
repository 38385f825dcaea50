#pragma once

// The resources the content maker made, as a build declares them: the resource's name and its Resource
// type ("emo", "eim", "esa" ...), held against the published list in MANIFEST.txt.

#include <string>
#include <vector>

namespace demo_content
{

class ResourceList
{
  public:
    void add(const std::string& name, const std::string& type) { entries_.push_back(name + " " + type); }

    // True when the file lists exactly these resources (in any order; blank lines and "#" comments aside);
    // otherwise says on standard error which are missing from it and which it lists in vain.
    bool matches(const std::string& manifest) const;

  private:
    std::vector<std::string> entries_;
};

} // namespace demo_content
