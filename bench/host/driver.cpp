// Runs the host benchmark and prints its figures:
//   velmora-bench-driver HOST BARE WEB_DIR DOWNLOADS
// - start to the first script in the page and to the page's load event, median of 10 starts each,
//   for the host and for a bare WebKitGTK window reading the same files from disk;
// - memory (proportional set size) of each program with its WebKit processes after load;
// - time for a 10 MB save_download through the bridge, median of 3.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Holds the child's clock reading and whatever text follows it on the MARK line; the text is empty
// when there is none.
struct Mark {
  long long at;
  std::string value;
};

// Runs a program with its stdout connected to a pipe. started_ is taken just before fork, so
// measured times include fork and exec. Destroying the object stops the child.
class Process {
 public:
  explicit Process(const std::vector<std::string>& argv) {
    int fds[2];
    // If pipe fails, the object keeps pid_ -1 and out_ -1. poll then ignores the negative
    // descriptor, so waitFor simply times out.
    if (pipe(fds) != 0) return;
    started_ = nowNs();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      // WebKit's processes may complain on stderr while being stopped; the marks are what counts.
      if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      // execv does not search PATH, so argv[0] must be a path. If exec fails, the child exits with
      // 127 and no marks ever arrive.
      execv(args[0], args.data());
      _exit(127);
    }
    // Closing the write end here lets read return 0 once every holder of the write end has closed
    // it.
    close(fds[1]);
    out_ = fds[0];
  }
  ~Process() {
    if (pid_ > 0) {
      // Sends SIGTERM, then checks up to 100 times 50 ms apart (about 5 s) before falling back to
      // SIGKILL.
      kill(pid_, SIGTERM);
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (out_ >= 0) close(out_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  long long started() const { return started_; }

  // Waits for the mark `name` (up to `timeout_s`), reading every mark before it.
  std::optional<Mark> waitFor(const std::string& name, int timeoutSeconds) {
    const long long deadline = nowNs() + timeoutSeconds * 1000000000LL;
    while (true) {
      // Marks parsed by an earlier call are used first, because one read can bring several lines.
      // The multimap keeps marks with the same name, such as the three "save" marks, and each one
      // is returned once.
      if (auto it = marks_.find(name); it != marks_.end()) {
        Mark m = it->second;
        marks_.erase(it);
        return m;
      }
      // The remaining time is given to poll in milliseconds; for example, 2.5e9 ns left becomes
      // 2500.
      const long long leftMs = (deadline - nowNs()) / 1000000;
      if (leftMs <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      // A timeout or error from poll ends the wait, and so does a read of 0, which means end of
      // file.
      if (poll(&p, 1, static_cast<int>(leftMs)) <= 0) return std::nullopt;
      char buf[4096];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      pending_.append(buf, static_cast<std::size_t>(n));
      // Only complete lines are parsed; an unfinished line stays in pending_ until the rest
      // arrives.
      for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
        std::istringstream line(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
        std::string word, markName, value;
        long long at = 0;
        // Lines that lack the word MARK, a name and an integer are ignored. For "MARK save 123
        // 850.5", the value is "850.5".
        if (line >> word >> markName >> at && word == "MARK") {
          std::getline(line >> std::ws, value);
          marks_.emplace(markName, Mark{at, value});
        }
      }
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  long long started_ = 0;
  std::string pending_;
  std::multimap<std::string, Mark> marks_;
};

// Works on a sorted copy and returns 0 for an empty list. For {3,1,2,4}, it gives (2+3)/2 = 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Proportional set size of a process and all its descendants, in MiB.
double treePssMib(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      // Entries whose names are not numbers give 0 from atoi and are skipped.
      const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      // Parsing starts after the last ')', because the command name can itself contain spaces or
      // parentheses. The +2 skips the ") " that follows it.
      const auto closeParen = text.rfind(')');
      if (closeParen == std::string::npos) continue;
      std::istringstream rest(text.substr(closeParen + 2));
      char state;
      pid_t ppid = 0;
      rest >> state >> ppid;
      parent[pid] = ppid;
    }
    closedir(d);
  }
  std::set<pid_t> tree{root};
  // Passes repeat until nothing new is added, so grandchildren are found whatever the order of the
  // map.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parent) {
      if (tree.contains(ppid) && tree.insert(pid).second) grew = true;
    }
  }
  double kib = 0;
  for (pid_t pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    // Adds the first "Pss:" value, in kB. A process that has exited or cannot be read contributes
    // 0.
    for (std::string key; rollup >> key;) {
      if (key == "Pss:") {
        double v = 0;
        rollup >> v;
        kib += v;
        break;
      }
      // Skips the rest of a line that is not Pss.
      rollup.ignore(1 << 20, '\n');
    }
  }
  return kib / 1024;
}

struct Startup {
  std::vector<double> firstMs, loadedMs;
  int failures = 0;
};

// Each start is a new process, and each mark gets its own 60 s. Times are measured from just
// before fork and stored in milliseconds.
void startOnce(const std::vector<std::string>& argv, Startup& s) {
  Process p(argv);
  const auto first = p.waitFor("first-script", 60);
  const auto loaded = p.waitFor("loaded", 60);
  if (!first || !loaded) {
    ++s.failures;
    return;
  }
  s.firstMs.push_back((first->at - p.started()) / 1e6);
  s.loadedMs.push_back((loaded->at - p.started()) / 1e6);
}

double memoryAfterLoad(const std::vector<std::string>& argv) {
  Process p(argv);
  if (!p.waitFor("loaded", 60)) return 0;
  // Waits 3 s after the load event before measuring memory.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  return treePssMib(p.pid());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: velmora-bench-driver HOST BARE WEB_DIR DOWNLOADS\n");
    return 2;
  }
  const std::vector<std::string> host{argv[1], "/index.html"};
  const std::vector<std::string> bare{argv[2], argv[3]};
  const std::filesystem::path downloads = argv[4];
  constexpr int kRuns = 10;

  Startup h, b;
  // The first pair of runs is thrown away.
  startOnce(host, h);  // warm the file cache; not counted
  startOnce(bare, b);
  h = {};
  b = {};
  // Host and bare runs alternate, so any drift over the whole series affects both.
  for (int i = 0; i < kRuns; ++i) {
    startOnce(host, h);
    startOnce(bare, b);
  }
  const double hf = median(h.firstMs), bf = median(b.firstMs);
  const double hl = median(h.loadedMs), bl = median(b.loadedMs);
  std::printf(
      "start to first script, median of %d: host %.0f ms, bare WebKitGTK %.0f ms, ratio %.2f"
      " (target <= 1.25)\n",
      kRuns, hf, bf, bf > 0 ? hf / bf : 0);
  std::printf(
      "start to page loaded,  median of %d: host %.0f ms, bare WebKitGTK %.0f ms, ratio %.2f\n",
      kRuns, hl, bl, bl > 0 ? hl / bl : 0);
  if (h.failures || b.failures) {
    std::printf("starts without marks: host %d, bare %d\n", h.failures, b.failures);
  }

  std::printf(
      "memory after load (PSS, program and its WebKit processes): host %.0f MiB, bare %.0f MiB\n",
      memoryAfterLoad(host), memoryAfterLoad(bare));

  std::vector<double> saveMs;
  {
    // The host is started on the save page, which posts three "save" marks whose values are read
    // as milliseconds.
    Process p({argv[1], "/__bench/save.html"});
    for (int i = 0; i < 3; ++i) {
      const auto m = p.waitFor("save", 120);
      if (!m) break;
      saveMs.push_back(std::atof(m->value.c_str()));
    }
  }
  std::size_t saved = 0;
  std::error_code ec;
  // Counts files of exactly 10 MiB. ec turns a missing directory into zero files instead of an
  // exception.
  for (const auto& f : std::filesystem::directory_iterator(downloads, ec)) {
    if (f.is_regular_file() && f.file_size() == 10u * 1024 * 1024) ++saved;
  }
  if (saveMs.size() == 3 && saved == 3) {
    std::printf("save_download of 10 MiB through the bridge, median of 3: %.2f s (target <= 2 s)\n",
                median(saveMs) / 1000);
  } else {
    std::printf("save_download of 10 MiB: FAILED (%zu timings, %zu files of the right size)\n",
                saveMs.size(), saved);
    return 1;
  }
  // Exits with 1 if any start produced no marks, even when the save test passed.
  return h.failures || b.failures ? 1 : 0;
}
