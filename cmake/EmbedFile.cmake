# cmake -DINPUT=file -DOUTPUT=file.cpp -DFUNCTION=Name -P EmbedFile.cmake
# Writes a C++ file whose function `std::span<const std::uint8_t> Name()` returns INPUT's bytes, so
# that a program carries the file in itself instead of looking for it when it runs.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n        " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Made by the build from ${name}.
#include <cstdint>
#include <span>

std::span<const std::uint8_t> ${FUNCTION}() {
    static constexpr std::uint8_t bytes[] = {
        ${bytes}
    };
    return bytes;
}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
