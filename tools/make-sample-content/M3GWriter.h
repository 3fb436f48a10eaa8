#pragma once
// Writes the little of the ".m3g" format that sample content needs: the
// file identifier, one uncompressed section holding the header object and
// immutable RGBA images, each with its user parameters. The engine only
// reads ".m3g" files; this writer lives with the tool that makes them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace samplecontent {

class M3GWriter {
public:
    // Parameter id -> value bytes (id 0 is the object's name, as UTF-8).
    using UserParameters = std::map<uint32_t, std::string>;

    // An image of format RGBA (100) whose pixels are width x height x 4
    // bytes, bottom row first; false, nothing added, when the byte count
    // does not match the size.
    bool AddImage(int width, int height, const std::vector<uint8_t>& rgba, const UserParameters& parameters);

    // The whole file.
    std::string Build() const;

private:
    std::vector<std::string> m_Records;
};

}  // namespace samplecontent
