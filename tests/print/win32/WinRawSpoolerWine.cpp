// Runs under wine64. Without arguments: the raw send's paths against a
// scripted spooler. With "--send <printer> <file>": sends a byte pattern
// through the real spooler (wine hands it to CUPS) and writes the same bytes to
// <file> for the caller to compare with what the queue received.
#include "print/SpoolError.h"
#include "print/win32/WinRawSpooler.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Raised by check and read by main, which turns it into the exit code.
int failures = 0;

// A failed check is counted and reported but does not stop the run, so one run shows the failures
// of the later cases too.
void check(bool ok, const std::string &what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

// What the scripted spooler holds and what it was asked.
struct Script {
    // The fields down to defaultName are set by a case before the send; those from calls on are
    // filled in by the fakes. The defaults describe a ready printer that accepts RAW.
    std::vector<std::wstring> names{L"Receipt", L"Office"};
    // Runs parallel to names and may be shorter; a name without an entry here is not null.
    std::vector<bool> nullNames;
    bool openOk = true;
    bool statusKnown = true;
    DWORD status = 0;
    DWORD attributes = 0;
    std::vector<std::wstring> acceptedTypes{L"RAW"};
    // The fakes set this when they fail. A short write leaves it at 0, since that call reports
    // success.
    DWORD lastError = 0;
    bool pageOk = true;
    bool writeOk = true;
    bool shortWrite = false;
    bool endDocOk = true;
    // Not owned: the text must stay alive for as long as a fake may read it.
    const wchar_t *defaultName = L"Office";

    // Listing printers, asking for the default or the status, and a refused StartDoc leave no
    // entry here. The expected call strings in the cases rely on that.
    std::vector<std::string> calls;
    std::wstring openedAs;
    std::vector<std::wstring> triedTypes;
    // Holds the data of the latest write, so the count in writes is needed to show that there was
    // just one.
    std::string written;
    int writes = 0;
};

// The spooler functions are plain function pointers with no room for a context argument, so the
// fakes share their state through this global. Assign a new Script before each case, or calls and
// errors of the last one carry over.
Script script;
std::vector<std::vector<BYTE>> enumBuffers;

// Follows the two-step protocol of the real call: without a large enough buffer it reports the
// size needed and returns FALSE, and a second call fills the buffer. The entries point into
// script.names, so that list must not change while a caller still reads them.
BOOL WINAPI fakeEnum(DWORD, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    check(level == 4, "EnumPrintersW asked for level 4");
    const DWORD want = DWORD(script.names.size() * sizeof(PRINTER_INFO_4W));
    *needed = want;
    if (!buffer || size < want) {
        *returned = 0;
        return FALSE;
    }
    auto *infos = reinterpret_cast<PRINTER_INFO_4W *>(buffer);
    for (size_t i = 0; i < script.names.size(); ++i) {
        const bool isNull = i < script.nullNames.size() && script.nullNames[i];
        infos[i] = PRINTER_INFO_4W{isNull ? nullptr : script.names[i].data(), nullptr, 0};
    }
    *returned = DWORD(script.names.size());
    return TRUE;
}

// The size counts characters and must leave room for the closing null. A name that does not fit
// gives FALSE, and the size is left as it was.
BOOL WINAPI fakeDefault(LPWSTR buffer, LPDWORD size)
{
    if (!script.defaultName || std::wcslen(script.defaultName) + 1 > *size)
        return FALSE;
    std::wcscpy(buffer, script.defaultName);
    return TRUE;
}

// Records the name exactly as passed, even when the open is made to fail. The handle is a dummy
// number that the other fakes ignore.
BOOL WINAPI fakeOpen(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW)
{
    script.calls.push_back("open");
    script.openedAs = name;
    *handle = reinterpret_cast<HANDLE>(0x1234);
    return script.openOk;
}

BOOL WINAPI fakeGetPrinter(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    check(level == 2, "GetPrinterW asked for level 2");
    // A size of 0 with FALSE means that the state cannot be read at all, unlike the FALSE below,
    // which asks for a larger buffer.
    if (!script.statusKnown) {
        *needed = 0;
        return FALSE;
    }
    *needed = sizeof(PRINTER_INFO_2W);
    if (!buffer || size < sizeof(PRINTER_INFO_2W))
        return FALSE;
    PRINTER_INFO_2W info{};
    info.Status = script.status;
    info.Attributes = script.attributes;
    // Copied as bytes, so the caller's buffer needs no particular alignment.
    std::memcpy(buffer, &info, sizeof info);
    return TRUE;
}

// Notes every data type tried, but logs startDoc just for an accepted one. Any job number other
// than 0 means success; 7 has no further meaning here.
DWORD WINAPI fakeStartDoc(HANDLE, DWORD level, LPBYTE data)
{
    check(level == 1, "StartDocPrinterW asked for level 1");
    const auto *info = reinterpret_cast<const DOC_INFO_1W *>(data);
    check(info->pOutputFile == nullptr, "no output file");
    check(std::wstring(info->pDocName) == L"Qel Didov", "document name");
    script.triedTypes.push_back(info->pDatatype);
    for (const auto &type : script.acceptedTypes)
        if (type == info->pDatatype) {
            script.calls.push_back("startDoc");
            return 7;
        }
    // Added up rather than set, so that the number of refusals shows: one gives 0x6b0, two give
    // 0xd60. The case that refuses both types expects 0xd60, which proves that the error is read
    // after the second try.
    script.lastError += 0x6b0;
    return 0;
}

BOOL WINAPI fakeStartPage(HANDLE)
{
    script.calls.push_back("startPage");
    if (!script.pageOk)
        script.lastError = 6;
    return script.pageOk;
}

// Keeps all the data it was handed even when it reports less. For the 16-byte job a short write
// returns TRUE with 8 bytes written, so the sender has to compare the count as well as the result.
BOOL WINAPI fakeWrite(HANDLE, LPVOID data, DWORD size, LPDWORD written)
{
    script.calls.push_back("write");
    ++script.writes;
    script.written.assign(static_cast<const char *>(data), size);
    *written = script.shortWrite ? size / 2 : size;
    if (!script.writeOk) {
        *written = 0;
        script.lastError = 1784;
    }
    return script.writeOk;
}

// The comma operator logs the call first and then yields TRUE as the result.
BOOL WINAPI fakeEndPage(HANDLE) { return script.calls.push_back("endPage"), TRUE; }

BOOL WINAPI fakeEndDoc(HANDLE)
{
    script.calls.push_back("endDoc");
    if (!script.endDocOk)
        script.lastError = 5;
    return script.endDocOk;
}

BOOL WINAPI fakeAbort(HANDLE) { return script.calls.push_back("abort"), TRUE; }
BOOL WINAPI fakeClose(HANDLE) { return script.calls.push_back("close"), TRUE; }
// Stands in for the error state of the thread, so nothing that runs between the failing call and
// this one can change the value.
DWORD WINAPI fakeLastError() { return script.lastError; }

// Each call gives a new spooler on the same fakes; what it meets depends on the global script
// alone.
WinRawSpooler scripted()
{
    WinSpoolCalls calls;
    calls.enumPrinters = fakeEnum;
    calls.getDefaultPrinter = fakeDefault;
    calls.openPrinter = fakeOpen;
    calls.getPrinter = fakeGetPrinter;
    calls.startDocPrinter = fakeStartDoc;
    calls.startPagePrinter = fakeStartPage;
    calls.writePrinter = fakeWrite;
    calls.endPagePrinter = fakeEndPage;
    calls.endDocPrinter = fakeEndDoc;
    calls.abortPrinter = fakeAbort;
    calls.closePrinter = fakeClose;
    calls.getLastError = fakeLastError;
    return WinRawSpooler(calls);
}

// An empty list gives an empty string, which is what the case of a printer that is not installed
// expects.
std::string joined(const std::vector<std::string> &parts)
{
    std::string out;
    for (const auto &p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

struct Case {
    const char *name;
    std::function<void(Script &)> setUp;
    const char *printer;
    const char *kind;   // "" when the send succeeds
    const char *detail;
    const char *calls;  // the spooler calls made, in order
};

void runSendCases()
{
    // The length is given because the job holds null bytes, at which a plain string constructor
    // would stop. The 16 bytes include the closing null of the literal.
    const std::string job("\x1b@\x1dv0\x00\x01\x00\x01\x00\xff\x1a\r\n\x00", 16);
    // The status cases also fix the order of precedence when several bits are set: 0x11 is paused
    // (0x1) plus out of paper (0x10) and gives "paper", while 0x82 is offline (0x80) plus error
    // (0x2) and gives "offline". A bad state closes the printer before a document is started.
    // Failures once the document has started end with abort and close, so no half job stays in the
    // queue.
    const Case cases[] = {
        {"prints", [](Script &) {}, "Receipt", "", "", "open startDoc startPage write endPage endDoc close"},
        {"name in another case", [](Script &) {}, "RECEIPT", "", "", "open startDoc startPage write endPage endDoc close"},
        {"not installed", [](Script &) {}, "Kitchen", "missing", "", ""},
        {"cannot open", [](Script &s) { s.openOk = false; }, "Receipt", "missing", "", "open"},
        {"paused", [](Script &s) { s.status = 0x1; }, "Receipt", "offline", "", "open close"},
        {"paused and out of paper", [](Script &s) { s.status = 0x11; }, "Receipt", "paper", "", "open close"},
        {"paper jam", [](Script &s) { s.status = 0x8; }, "Receipt", "paper", "", "open close"},
        {"not available", [](Script &s) { s.status = 0x1000; }, "Receipt", "offline", "", "open close"},
        {"work offline", [](Script &s) { s.attributes = 0x400; }, "Receipt", "offline", "", "open close"},
        {"door open", [](Script &s) { s.status = 0x400000; }, "Receipt", "error", "", "open close"},
        {"offline beats error", [](Script &s) { s.status = 0x82; }, "Receipt", "offline", "", "open close"},
        {"state unknown", [](Script &s) { s.statusKnown = false; s.status = 0x10; }, "Receipt", "", "",
         "open startDoc startPage write endPage endDoc close"},
        {"XPS_PASS driver", [](Script &s) { s.acceptedTypes = {L"XPS_PASS"}; }, "Receipt", "", "",
         "open startDoc startPage write endPage endDoc close"},
        {"refuses both types", [](Script &s) { s.acceptedTypes = {}; }, "Receipt", "raw", "StartDoc 0xd60",
         "open close"},
        {"page refused", [](Script &s) { s.pageOk = false; }, "Receipt", "raw", "StartPage 6",
         "open startDoc startPage abort close"},
        {"write refused", [](Script &s) { s.writeOk = false; }, "Receipt", "raw", "Write 1784",
         "open startDoc startPage write endPage abort close"},
        {"short write", [](Script &s) { s.shortWrite = true; }, "Receipt", "raw", "Write 0",
         "open startDoc startPage write endPage abort close"},
        {"end refused", [](Script &s) { s.endDocOk = false; }, "Receipt", "raw", "EndDoc 5",
         "open startDoc startPage write endPage endDoc abort close"},
    };
    for (const Case &c : cases) {
        script = Script{};
        c.setUp(script);
        // These stay empty when nothing is thrown, which matches the empty kind and detail of a
        // successful case.
        std::string kind, detail, what;
        try {
            scripted().send(c.printer, "Qel Didov", job);
        } catch (const SpoolError &e) {
            kind = e.kind(), detail = e.detail(), what = e.what();
            check(e.printer() == c.printer, std::string(c.name) + ": printer name in the error");
        }
        const std::string name = c.name;
        check(kind == c.kind, name + ": kind '" + kind + "'");
        check(detail == c.detail, name + ": detail '" + detail + "'");
        check(joined(script.calls) == c.calls, name + ": calls '" + joined(script.calls) + "'");
        if (!what.empty())
            check(what == "SpoolError(" + kind + ", " + c.printer + ", " + detail + ")", name + ": text " + what);
        // Cases that stop earlier never write, so there is nothing to compare for them.
        if (script.writes > 0)
            check(script.writes == 1 && script.written == job, name + ": the whole job in one write");
        // The name is widened char by char, which works because the names in the table are ASCII.
        // "RECEIPT" matches the installed "Receipt" but must be opened as "RECEIPT".
        if (!script.openedAs.empty())
            check(script.openedAs == std::wstring(c.printer, c.printer + std::strlen(c.printer)),
                  name + ": opened under the given spelling");
    }
    // The call log shows a single startDoc for this driver, so the order of the two tries has to
    // be checked separately.
    script = Script{};
    script.acceptedTypes = {L"XPS_PASS"};
    scripted().send("Receipt", "Qel Didov", job);
    check(script.triedTypes == std::vector<std::wstring>{L"RAW", L"XPS_PASS"}, "RAW is tried before XPS_PASS");
}

void runListCases()
{
    script = Script{};
    // "  " is blank, "RECEIPT" repeats "Receipt" in another case, and "unnamed" is the entry that
    // nullNames turns into a null pointer. The Arabic name must come back as UTF-8.
    script.names = {L"Receipt", L"  ", L"Office", L"RECEIPT", L"unnamed", L"\x0627\x0644\x0637\x0627\x0628\x0639\x0629"};
    script.nullNames = {false, false, false, false, true, false};
    const std::vector<std::string> expected{"Receipt", "Office", "\xd8\xa7\xd9\x84\xd8\xb7\xd8\xa7\xd8\xa8\xd8\xb9\xd8\xa9"};
    check(scripted().printers() == expected, "blank, null and repeated names are left out, order kept");
    check(scripted().defaultPrinter() == "Office", "default printer");
    script.defaultName = nullptr;
    check(scripted().defaultPrinter().empty(), "no default printer gives an empty name");
    // Declared here so that it outlives the call that reads it through script.defaultName.
    std::wstring longName(600, L'x');
    script.defaultName = longName.c_str();
    check(scripted().defaultPrinter().empty(), "a default name longer than the buffer gives an empty name");
    // With no names the size needed is 0 and the first call already returns FALSE; that has to end
    // in an empty list, not an error.
    script.names.clear();
    check(scripted().printers().empty(), "no printers");
}

// Builds the same 7702 bytes on each run. Each byte value occurs, among them null, line ends and
// 0x1a, which a text conversion on the way would change or cut off.
std::string pattern()
{
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(char(b));
    // The raster header announces 0x48 = 72 bytes a row and 0x60 = 96 rows, which is the 96 * 72
    // bytes that the loop below adds.
    bytes += std::string("\x1b@\x1dv0\x00\x48\x00\x60\x00", 10);
    // A fixed seed makes the filler repeatable. The unsigned arithmetic wraps by definition, and
    // the bytes come from the upper bits, which repeat far less soon than the low ones.
    unsigned state = 12345;
    for (int i = 0; i < 96 * 72; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(char(state >> 16));
    }
    bytes += std::string("\r\n\x1a\x00\x1b\x64\x04\x1dVB\x00", 12);
    return bytes;
}

// Returns 0 when the job was sent and the unknown printer was refused, 1 when either went wrong,
// and 2 when the copy could not be written.
int sendForReal(const char *printer, const char *copyPath)
{
    WinRawSpooler spooler;
    const std::vector<std::string> names = spooler.printers();
    std::string listed;
    for (const auto &n : names)
        listed += " '" + n + "'";
    std::printf("printers:%s\ndefault: '%s'\n", listed.c_str(), spooler.defaultPrinter().c_str());
    const std::string bytes = pattern();
    // Binary mode, or the line feeds would be widened to CR LF and the copy would differ from the
    // job.
    FILE *copy = std::fopen(copyPath, "wb");
    // Closing is checked too, since buffered bytes may fail to reach the disk only then. It
    // happens before the send, so the file is complete by the time the job is queued.
    if (!copy || std::fwrite(bytes.data(), 1, bytes.size(), copy) != bytes.size() || std::fclose(copy) != 0) {
        std::fprintf(stderr, "cannot write %s\n", copyPath);
        return 2;
    }
    try {
        spooler.send(printer, "Qel Didov", bytes);
    } catch (const SpoolError &e) {
        std::fprintf(stderr, "send failed: %s\n", e.what());
        return 1;
    }
    // Here success is the error: the send has to throw, and with the kind "missing".
    try {
        spooler.send("qel-no-such-printer", "Qel Didov", bytes);
        std::fprintf(stderr, "a printer that does not exist took the job\n");
        return 1;
    } catch (const SpoolError &e) {
        if (e.kind() != "missing") {
            std::fprintf(stderr, "unknown printer gave %s\n", e.what());
            return 1;
        }
    }
    std::printf("sent %zu bytes to %s\n", bytes.size(), printer);
    return 0;
}

}

int main(int argc, char **argv)
{
    // Any other argument list, even an incomplete "--send", runs the scripted cases.
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0)
        return sendForReal(argv[2], argv[3]);
    runSendCases();
    runListCases();
    // The second text has no placeholder, and printf ignores the surplus argument.
    std::printf(failures ? "%d failures\n" : "all scripted spooler cases passed\n", failures);
    return failures ? 1 : 0;
}
