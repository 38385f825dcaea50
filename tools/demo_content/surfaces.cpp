/*
 * Each surface statement becomes two files: a painted texture with its mipmap chain and a material
 * that refers to it. Statements are handled in order up to the first failure, and surfaces written
 * before it stay on disk. Within a statement all words are checked before painting starts, so a
 * bad one writes nothing.
 */
#include "tools/demo_content/surfaces.h"

#include "tools/demo_content/model_output.h"
#include "tools/demo_content/texture_patterns.h"

namespace demo_content
{

namespace
{

std::string material_text(const std::string& surface, const std::string& shader, const std::string& klass)
{
    std::string text = klass.empty() ? "<Material>\n" : "<Material class=\"" + klass + "\">\n";
    text += "\t<Shader source=\"shaders\\demo\\" + shader + ".esh\" />\n";
    text += "\t<Sampler name=\"albedoMap\" map=\"" + texture_name(surface) + "\" />\n";
    return text + "</Material>\n";
}

bool make_surface(const SourceLine& line, const OutputFolder& out)
{
    if (line.words.size() < 10 || line.words[0] != "surface")
        return line.fail("write a surface as: surface NAME PATTERN SIZE R G B R2 G2 B2 [options]");
    PatternSpec spec;
    const std::string& name = line.words[1];
    spec.pattern = line.words[2];
    // paint_pattern looks the name up with at(), which throws for an unknown one, so it has to be
    // refused here.
    if (!known_pattern(spec.pattern))
        return line.fail("unknown pattern '" + spec.pattern + "'");
    if (!line.integer_at(3, spec.size) || !line.number_at(4, spec.base.r) ||
        !line.number_at(5, spec.base.g) || !line.number_at(6, spec.base.b) ||
        !line.number_at(7, spec.second.r) || !line.number_at(8, spec.second.g) ||
        !line.number_at(9, spec.second.b))
        return false;
    // A power of two has a single bit set, so masking it with itself less one leaves zero: 256 &
    // 255 is 0, but 96 & 95 is 64.
    if (spec.size < 4 || spec.size > 1024 || (spec.size & (spec.size - 1)) != 0)
        return line.fail("the size must be a power of two from 4 to 1024");
    std::string shader = "lit", klass;
    for (size_t i = 10; i < line.words.size(); i += 2)
    {
        if (i + 1 >= line.words.size())
            return line.fail("the option '" + line.words[i] + "' needs a value");
        const std::string& key = line.words[i];
        int number = 0;
        // A count or seed that fails its test falls through to the last branch, so a malformed
        // number prints integer_at's message and then that one. A count of zero is refused because
        // planks takes its noise period from the count, and the noise divides by its period.
        if (key == "shader")
            shader = line.words[i + 1];
        else if (key == "class")
            klass = line.words[i + 1];
        else if (key == "count" && line.integer_at(i + 1, number) && number > 0)
            spec.count = number;
        else if (key == "seed" && line.integer_at(i + 1, number))
            spec.seed = static_cast<uint32_t>(number);
        else
            return line.fail("unknown or bad surface option '" + key + "'");
    }
    const image_maker::Bgra picture = paint_pattern(spec);
    const std::vector<image_maker::Bgra> chain = image_maker::mipChain(picture);
    // The material is written only after the texture has succeeded, because && stops at the first
    // false.
    return out.write(resource_path(texture_name(name)),
                     image_maker::writeBgraDds(chain, static_cast<uint32_t>(chain.size()), false, true)) &&
           out.write_text(resource_path(material_name(name)), material_text(name, shader, klass));
}

} // namespace

std::string texture_name(const std::string& surface)
{
    return "textures\\demo\\" + surface + ".dds";
}

bool make_surfaces(const std::vector<SourceLine>& lines, const OutputFolder& out)
{
    for (const SourceLine& line : lines)
        if (!make_surface(line, out))
            return false;
    return true;
}

} // namespace demo_content
