/*
 * Turns the text of a table into registry entries in a single pass over its characters, keeping
 * only quoted text. A closing quote stores a key or a column, a comma ends a field and a newline
 * ends a row, but inside quotes both are plain text. A row without a key gets its entry at its
 * first comma, before its columns are read, so a blank line makes none.
 */
#include "engine/world/texts_table.h"

#include "engine/host/base/engine_string.h"

#include <string>

namespace
{

// Longer quoted text is cut; the rest of the field is still read so the row stays in step.
const size_t MAX_FIELD_BYTES = 65534;

// Serves one table: Read does not reset the key, the counter or the entry count, so each table
// needs a fresh reader.
class TextsTableReader
{
  public:
    explicit TextsTableReader(TextRegistry& texts) : texts_(texts) {}

    TextsTableReading Read(const char* data, size_t size)
    {
        size_t line = 1;
        size_t quote_line = 0;
        for (size_t i = 0; i < size; ++i)
        {
            const char c = data[i];
            line += c == '\n' ? 1 : 0;
            // Dropped inside quotes as well, so tables with CRLF and LF line ends give the same
            // text.
            if (c == '\r')
            {
                continue;
            }
            if (in_quotes_)
            {
                if (c != '"')
                {
                    Append(c);
                }
                else if (NextIsQuote(data, size, i))
                {
                    // A doubled quote inside quotes stands for an apostrophe.
                    Append('\'');
                }
                else
                {
                    in_quotes_ = false;
                    EndQuotedText();
                }
            }
            else if (c == '"')
            {
                in_quotes_ = true;
                quote_line = line;
                field_.clear();
            }
            else if (c == ',')
            {
                EndField();
            }
            else if (c == '\n')
            {
                field_number_ = 1;
                row_entry_ = nullptr;
                row_has_key_ = false;
            }
        }
        // A quoted text without its closing quote is dropped.
        TextsTableReading reading;
        reading.entries = entries_;
        reading.unclosed_quote_line = in_quotes_ ? quote_line : 0;
        return reading;
    }

  private:
    // Moves i onto the second quote of a pair (carriage returns between them do not count).
    static bool NextIsQuote(const char* data, size_t size, size_t& i)
    {
        size_t next = i + 1;
        while (next < size && data[next] == '\r')
        {
            ++next;
        }
        if (next < size && data[next] == '"')
        {
            i = next;
            return true;
        }
        return false;
    }

    void Append(char c)
    {
        if (field_.size() < MAX_FIELD_BYTES)
        {
            field_.push_back(c);
        }
    }

    // Field 1 names the entry and restarts the numbering; a later field n fills column n - 2, so
    // the third field goes to column 1. An empty quoted key counts as no key, and the row then
    // continues the previous one.
    void EndQuotedText()
    {
        if (field_number_ == 1)
        {
            if (!field_.empty())
            {
                key_ = field_;
                counter_ = -1;
                row_entry_ = texts_.AddText(HashName(key_.c_str()));
                ++entries_;
                previous_ = row_entry_;
                row_has_key_ = true;
            }
            return;
        }
        if (row_entry_ != nullptr)
        {
            row_entry_->SetColumn(field_number_ - 2, field_.c_str());
        }
    }

    // After the key greet, rows without a key become greet.[0], greet.[1] and so on. Each one's id
    // is set as the value of the entry before it, which chains them in table order.
    void EndField()
    {
        if (field_number_ == 1 && !row_has_key_)
        {
            ++counter_;
            const EngineString key = EngineString::Format("%s.[%d]", key_.c_str(), counter_);
            const uint32_t id = HashName(key);
            TextEntry* entry = texts_.AddText(id);
            ++entries_;
            if (previous_ != nullptr)
            {
                // This pointer is used after a further AddText, so the registry must keep its
                // entries in place as it grows.
                previous_->SetValue(id);
            }
            row_entry_ = entry;
            previous_ = entry;
        }
        if (field_number_ < MAX_FIELD_NUMBER)
        {
            ++field_number_;
        }
    }

    // Fields beyond the last column are dropped; counting stops there so the number cannot wrap.
    static const int MAX_FIELD_NUMBER = TextEntry::COLUMN_COUNT + 2;

    TextRegistry& texts_;
    std::string key_;
    std::string field_;
    int counter_ = -1;
    TextEntry* previous_ = nullptr;
    TextEntry* row_entry_ = nullptr;
    int field_number_ = 1;
    size_t entries_ = 0;
    bool row_has_key_ = false;
    bool in_quotes_ = false;
};

} // namespace

TextsTableReading ReadTextsTable(const char* data, size_t size, TextRegistry& texts)
{
    if (data == nullptr)
    {
        return TextsTableReading();
    }
    return TextsTableReader(texts).Read(data, size);
}
