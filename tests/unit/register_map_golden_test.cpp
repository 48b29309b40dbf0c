// What the map reader makes of every map the tree holds (examples/*.map and
// the map fuzzer's seeds, accepted or refused), each read alone and after
// banks of registers that repeat their lines, dumped whole and compared with
// tests/unit/register_map_golden.txt: a change to the reader that changes
// the language by one register, field, attribute, value name or error shows
// here. After a change meant to change the language, write the file again
// with the reader as it now is, and read the difference:
//   FEREGTOOL_WRITE_GOLDEN=1 build/default/tests/unit_tests --gtest_filter='RegisterMapGolden.*'
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "register_map.h"

namespace
{

register_map map;

const char top[] = FEREGTOOL_SOURCE_DIR;

// The files of folder (from the tree's top) whose names end in suffix, in
// the order of their names.
std::vector<std::string> files_of(const std::string &folder, const std::string &suffix)
{
    std::vector<std::string> files;
    DIR *dir = opendir((top + ("/" + folder)).c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] != '.' && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            files.push_back(folder);
            files.back().append("/").append(name);
        }
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

std::string contents(const std::string &file)
{
    std::string text;
    FILE *in = fopen((top + ("/" + file)).c_str(), "rb");
    if (in == nullptr)
        return text;
    char block[4096];
    size_t n = 0;
    while ((n = fread(block, 1, sizeof block, in)) > 0)
        text.append(block, n);
    fclose(in);
    return text;
}

// Lines after which a map is read too: registers whose field lines a map
// then repeats, as a chip's banks do.
std::string banks()
{
    std::string text;
    for (unsigned r = 0; r < 12; r++)
        text += "0xF000" + std::to_string(r) + " EARLIER_" + std::to_string(r) +
                "\n  L[1] 0=OFF 1=ON\n  M[3:2]\n  N[7] w1c\n";
    return text;
}

// printf's formatting, appended to out.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void add(std::string *out, const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
}

// The attribute words of a register's or a field's attributes.
std::string attributes(unsigned a)
{
    static const struct {
        unsigned bit;
        const char *word;
    } words[] = {
        {map_volatile, " volatile"}, {map_rclr, " rclr"}, {map_ro, " ro"}, {map_w1c, " w1c"}};
    std::string said;
    for (const auto &w : words) {
        if ((a & w.bit) != 0)
            said += w.word;
    }
    return said;
}

// What reading text gives: its registers, fields and value names, in the
// map's order, or the line and the reason it is refused for. Every
// register is looked up by its number and its name, which must find it.
std::string dump(const std::string &text)
{
    FILE *in = tmpfile();
    if (in == nullptr)
        return "no temporary file\n";
    fwrite(text.data(), 1, text.size(), in);
    rewind(in);
    text_error error{};
    int result = read_register_map(in, -1, &map, &error);
    fclose(in);
    std::string out;
    if (result != 0) {
        add(&out, "refused at line %lu: %s\n", static_cast<unsigned long>(error.line),
            error.why[0] != '\0' ? error.why : strerror(error.error));
        return out;
    }
    add(&out, "%lu registers, %lu value names\n", static_cast<unsigned long>(map.count),
        static_cast<unsigned long>(map.value_count));
    for (uint32_t i = 0; i < map.count; i++) {
        const map_register &r = map.registers[i];
        const char *name = map_text(map, r.name);
        add(&out, "0x%08lX %s", static_cast<unsigned long>(r.reg), name);
        out += attributes(r.attributes) + "\n";
        EXPECT_EQ(map_register_at(map, r.reg), &r) << name;
        EXPECT_EQ(map_register_named(map, name, strlen(name)), &r) << name;
        for (uint32_t j = 0; j < r.fields; j++) {
            const map_field &f = map_fields(map, r)[j];
            add(&out, "    %s[%u:%u]", map_text(map, f.name), static_cast<unsigned>(f.high),
                static_cast<unsigned>(f.low));
            out += attributes(f.attributes);
            for (uint32_t k = 0; k < f.count; k++) {
                uint8_t value = 0;
                const char *value_name = map_value_at(map, f, k, &value);
                add(&out, " %X=%s", static_cast<unsigned>(value), value_name);
            }
            out += "\n";
        }
    }
    return out;
}

TEST(RegisterMapGolden, ReadsEveryMapOfTheTreeAsBefore)
{
    std::vector<std::string> files = files_of("examples", ".map");
    std::vector<std::string> seeds = files_of("tests/fuzz/seeds/register_map", "");
    files.insert(files.end(), seeds.begin(), seeds.end());
    ASSERT_FALSE(files.empty());
    static const std::string before = banks();
    std::string got;
    for (const std::string &file : files) {
        std::string text = contents(file);
        got += "== " + file + "\n" + dump(text);
        got += "== " + file + ", after the banks\n" + dump(before + text);
    }
    if (getenv("FEREGTOOL_WRITE_GOLDEN") != nullptr) {
        std::string golden = top + std::string("/tests/unit/register_map_golden.txt");
        FILE *out = fopen(golden.c_str(), "wb");
        ASSERT_NE(out, nullptr) << golden;
        fwrite(got.data(), 1, got.size(), out);
        ASSERT_EQ(fclose(out), 0) << golden;
        return;
    }
    std::string want = contents("tests/unit/register_map_golden.txt");
    ASSERT_FALSE(want.empty()) << "no tests/unit/register_map_golden.txt";
    EXPECT_EQ(got, want);
}

} // namespace
