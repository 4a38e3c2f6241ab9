// zoo-save: dump, write and check the game's save file (the README shows its commands).
#include "app/SaveTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zoo::RunSaveTool(args, std::cin, std::cout, std::cerr);
}
