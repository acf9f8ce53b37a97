// The include rule of the source tree: every #include of src/ runs from a layer down to one below
// it (driver -> stories, responder, aiunit -> words -> console -> fatal -> platform, text), never
// up and never sideways between the three answer sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;      // a folder of src/; "" for the program files at its top
  const char* mayInclude;  // the folders below it, besides its own
};

constexpr Layer kLayers[] = {
    {"", "driver tools stories responder aiunit words console fatal platform text"},
    {"driver", "stories responder aiunit words console fatal platform text"},
    {"tools", "responder words console fatal platform text"},  // the data-file checker
    {"stories", "words console fatal platform text"},
    {"responder", "words console fatal platform text"},
    {"aiunit", "words console fatal platform text"},
    {"words", "console fatal platform text"},
    {"console", "fatal platform text"},
    {"fatal", "platform text"},
    {"platform", "text"},
    {"text", ""},
};

const Layer* FindLayer(const std::string& folder) {
  for (const Layer& layer : kLayers)
    if (folder == layer.folder) return &layer;
  return nullptr;
}

bool Allowed(const Layer& from, const std::string& to) {
  if (to == from.folder) return true;
  std::istringstream below(from.mayInclude);
  for (std::string folder; below >> folder;)
    if (folder == to) return true;
  return false;
}

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string header;  // as written between the quotes
};

std::vector<Include> ReadIncludes(const fs::path& src) {
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cc") continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
      const size_t hash = text.find_first_not_of(" \t");
      if (hash == std::string::npos || text.compare(hash, 1, "#") != 0) continue;
      const size_t word = text.find_first_not_of(" \t", hash + 1);
      if (word == std::string::npos || text.compare(word, 7, "include") != 0) continue;
      const size_t open = text.find('"', word);
      const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
      if (close == std::string::npos) continue;  // a system header in <>
      found.push_back({fs::relative(entry.path(), src).generic_string(), n, text.substr(open + 1, close - open - 1)});
    }
  }
  return found;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

TEST(LayersTest, EveryIncludeOfTheSourceTreeRunsDownwards) {
  const fs::path src = fs::path(DORVISH_DATA_DIR) / ".." / "src";
  const std::vector<Include> includes = ReadIncludes(src);
  std::set<std::string> edges;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file);
    const std::string to = FolderOf(inc.header);
    const Layer* layer = FindLayer(from);
    ASSERT_NE(layer, nullptr) << "src/" << inc.file << ": the folder " << from << " has no place in the layer table";
    ASSERT_NE(FindLayer(to), nullptr) << "src/" << inc.file << ":" << inc.line << ": " << inc.header
                                      << " is not in a folder of src/";
    EXPECT_TRUE(Allowed(*layer, to)) << "src/" << inc.file << ":" << inc.line << ": " << from << " includes "
                                     << inc.header << ", which is not below it";
    edges.insert(from + " -> " + to);
  }
  // The reader saw the tree: a few arrows every build has.
  for (const char* edge : {"driver -> words", "console -> platform", "words -> text", "console -> fatal"})
    EXPECT_TRUE(edges.count(edge)) << "no include seen for " << edge;
}

}  // namespace
