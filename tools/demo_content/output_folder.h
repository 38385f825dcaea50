#pragma once

// The data folder the content maker fills: files named by their path below it (with "/"), their folders
// made on the way.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_content
{

// The path below the data folder of a resource name: its "\\" become "/".
std::string resource_path(const std::string& name);

class OutputFolder
{
  public:
    explicit OutputFolder(const std::string& root) : root_(root) {}

    // False (with a message on standard error) when the file cannot be written.
    bool write(const std::string& path, const std::vector<uint8_t>& bytes) const;
    bool write_text(const std::string& path, const std::string& text) const;

  private:
    std::string root_;
};

} // namespace demo_content
