// The font files found through fontconfig, remembered between runs in a
// small file of the configuration folder: a run whose fonts and fontconfig
// configuration have not changed since finds its files without starting
// fontconfig at all.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantor::platform {

class FontFileCache {
 public:
  // What finds a file when the cache does not know it (findFontFile).
  using Lookup = std::function<std::string(const std::vector<std::string>& families, const std::string& fallbackFile)>;

  // `path` is the cache file ("" keeps the files for this process only);
  // `configStamp` says how fontconfig's configuration looks now
  // (fontconfigStamp()): a cache written under another one is not used.
  FontFileCache(std::string path, std::string configStamp, Lookup lookup);

  // findFontFile() through the cache. A found file is kept with its mtime
  // and size, and the cache file rewritten; a kept file that has changed
  // or gone is looked up again. "Not found" is never kept, so a font
  // installed later is found by the next run.
  std::string find(const std::vector<std::string>& families, const std::string& fallbackFile);

 private:
  struct Entry {
    std::string file;
    std::string stamp;  // the file's mtime and size when it was found
  };
  void load();
  void save() const;

  std::string path_;
  std::string configStamp_;
  Lookup lookup_;
  bool loaded_ = false;
  std::map<std::string, Entry> entries_;
};

// The mtimes of fontconfig's configuration files and folders (the system's
// and the user's), as one line.
std::string fontconfigStamp();

// The mtime and size of `file` as one word; "" when it is not a regular file.
std::string fileStamp(const std::string& file);

// The process's cache: kept in `configDir` (the folder of the
// configuration; "" keeps nothing on disc). Called once at start-up,
// before the first font is looked up.
void rememberFontFilesIn(const std::string& configDir);

// findFontFile() through the process's cache.
std::string resolveFontFile(const std::vector<std::string>& families, const std::string& fallbackFile);

}  // namespace vantor::platform
