#pragma once

// A text that most of its holders leave empty: empty, it takes one pointer and no allocation; only a text
// that is set takes room of its own. A node's name and attachment text are such texts: scene files name
// their nodes and give a few an attachment, and the thousands of nodes a presented build makes have
// neither.

#include <memory>
#include <ostream>
#include <string>

class OptionalText
{
  public:
    OptionalText() = default;
    explicit OptionalText(const std::string& text) { assign(text); }
    // Null and "" make the empty text without measuring or copying anything.
    explicit OptionalText(const char* text) { *this = text; }
    OptionalText(const OptionalText&) = delete;

    OptionalText& operator=(const std::string& text)
    {
        assign(text);
        return *this;
    }
    OptionalText& operator=(const char* text)
    {
        if (text == nullptr || text[0] == '\0')
            text_.reset();
        else
            assign(std::string(text));
        return *this;
    }
    OptionalText& operator=(const OptionalText& other)
    {
        assign(other.str());
        return *this;
    }

    const std::string& str() const { return text_ != nullptr ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return text_ == nullptr; }

    friend bool operator==(const OptionalText& a, const char* b) { return a.str() == b; }
    friend bool operator==(const OptionalText& a, const std::string& b) { return a.str() == b; }
    friend bool operator!=(const OptionalText& a, const char* b) { return !(a == b); }
    friend bool operator!=(const OptionalText& a, const std::string& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const OptionalText& text) { return out << text.str(); }

  private:
    void assign(const std::string& text)
    {
        if (text.empty())
            text_.reset();
        else if (text_ != nullptr)
            *text_ = text;
        else
            text_ = std::make_unique<std::string>(text);
    }
    static const std::string& none()
    {
        static const std::string nothing;
        return nothing;
    }

    std::unique_ptr<std::string> text_; // null while the text is empty
};
