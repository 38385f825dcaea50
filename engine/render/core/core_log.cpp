/*
 * Turns queued render core messages into rows of an HTML table. CoreLogFile::write opens the page
 * when it is first needed, puts kHeader at its top, then pops the MessageQueue and formats each
 * message with the style class that LevelClass picks. The FILE handle is kept between calls, so
 * later rows join the same table, and the destructor closes it.
 */
#include "engine/render/core/core_log.h"

#include "platform/path.h"

namespace
{

// The styles and the opening of the table; the page is never closed, rows are appended for the whole run.
const char kHeader[] = "<html>\n"
                       "<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
                       "<title>Core Log</title>\n"
                       "<style type=\"text/css\">\n"
                       "body, html {\n"
                       "background: #000000;\n"
                       "width: 1000px;\n"
                       "font-family: Arial;\n"
                       "font-size: 16px;\n"
                       "color: #C0C0C0;\n"
                       "}\n"
                       "h1 {\n"
                       "color : #FFFFFF;\n"
                       "border-bottom : 1px dotted #888888;\n"
                       "}\n"
                       ".box {\n"
                       "border : 1px dotted #818286;\n"
                       "padding : 5px;\n"
                       "margin: 5px;\n"
                       "width: 950px;\n"
                       "background-color : #292929;\n"
                       "}\n"
                       ".err {\n"
                       "color: #EE1100;\n"
                       "font-weight: bold\n"
                       "}\n"
                       ".warn {\n"
                       "color: #FFCC00;\n"
                       "font-weight: bold\n"
                       "}\n"
                       ".info {\n"
                       "color: #C0C0C0;\n"
                       "}\n"
                       ".debug {\n"
                       "color: #CCA0A0;\n"
                       "}\n"
                       "</style>\n"
                       "</head>\n\n"
                       "<body>\n"
                       "<h1>Core Log</h1>\n"
                       "<h3>" VELMOTH_CORE_BANNER "</h3>\n"
                       "<div class=\"box\">\n"
                       "<table>\n";

// The names returned here must match the style rules in kHeader, or rows lose their colour. A
// level outside the three named cases is shown as debug.
const char* LevelClass(int level)
{
    switch (level)
    {
    case MessageError:
        return "err";
    case MessageWarning:
        return "warn";
    case MessageInfo:
        return "info";
    default:
        return "debug";
    }
}

} // namespace

const char* CoreVersionString()
{
    return VELMOTH_CORE_BANNER;
}

const char* CoreLogHeader()
{
    return kHeader;
}

// A null path becomes an empty one, since a std::string must not be built from null. The disk is
// not touched until write.
CoreLogFile::CoreLogFile(const char* path) : path_(path != nullptr ? path : "") {}

CoreLogFile::~CoreLogFile()
{
    if (file_ != nullptr)
        fclose(file_);
}

bool CoreLogFile::write(MessageQueue& queue, int coreLogLevel)
{
    // Tested before the open, so a disabled log neither empties an old page nor takes messages
    // from the queue.
    if (coreLogLevel < 0)
        return true;
    // Mode "w" empties the file, so a second open would erase the rows already written.
    if (file_ == nullptr)
    {
        // Written as bytes: the page's lines end in "\n" alone.
        file_ = platform::OpenFile(path_.c_str(), "w");
        // file_ stays null here, so the next call tries the open again.
        if (file_ == nullptr)
            return false;
        fputs(kHeader, file_);
        fflush(file_);
    }

    int level = 0;
    float time = 0.0f;
    // The loop reads text[0] at once, so it relies on pop marking the end with an empty string,
    // not null. A warning at time 1.5 gives a row with 1.500 and class warn.
    for (const char* text = queue.pop(&level, &time); text[0] != '\0'; text = queue.pop(&level, &time))
    {
        // The text goes in unescaped: the page shows what the render core wrote, markup included.
        fprintf(file_, "<tr>\n<td width=\"100\">%.3f</td>\n<td class=\"%s\">%s</td>\n</tr>\n",
                static_cast<double>(time), LevelClass(level), text);
    }
    // One flush for the whole batch hands the rows to the system before the call returns, without
    // a flush per row.
    fflush(file_);
    return true;
}
