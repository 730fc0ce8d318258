# Thin wrapper over CMake: every target configures the build tree it needs.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
# The program alone, without the tests and what they need: for make demo and make install.
PROGRAM_BUILD ?= build-program
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DQUILLSET_WERROR=ON
endif
ifneq ($(CI),)
CMAKE_FLAGS += -DQUILLSET_WERROR=ON
endif

.PHONY: all deps configure program test test-long test-sanitize demo clean format format-check \
        layer-check

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash scripts/install-deps

configure:
	@bash scripts/install-deps --check
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

program:
	@bash scripts/install-deps --program
	@cmake -S . -B $(PROGRAM_BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(PROGRAM_BUILD) -j $(JOBS)

test: all
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -LE long

test-long: all
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -L long --timeout 7200

# The program cross-built for other machines (arm64, armhf, i386, s390x; one of them with
# CROSS=arch), each in build-cross-<arch> by a toolchain file of cmake/cross/, and driven by
# this machine's end-to-end and fault tests under qemu-user-static. CROSS_CTEST_FLAGS go to
# each leg's ctest (such as --repeat until-fail:3).
CROSS ?=
CROSS_CTEST_FLAGS ?=

.PHONY: test-cross
test-cross: all
	@bash scripts/install-deps --check --cross
	QUILLSET_CMAKE_FLAGS="$(CMAKE_FLAGS)" QUILLSET_CTEST_FLAGS="$(CROSS_CTEST_FLAGS)" \
	  bash scripts/test-cross $(BUILD) $(JOBS) $(CROSS)

test-sanitize:
	@bash scripts/install-deps --check
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DQUILLSET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure -LE long

# A fresh copy of the sample BBS every time, so the sample itself never changes. Only the
# program is built, quietly, in its own tree: its screen is what the terminal should show.
demo:
	@bash scripts/install-deps --program
	@cmake -S . -B $(PROGRAM_BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS) >/dev/null
	@echo "building quillset (log: $(PROGRAM_BUILD)/demo-build.log)"
	@cmake --build $(PROGRAM_BUILD) -j $(JOBS) >$(PROGRAM_BUILD)/demo-build.log 2>&1 || \
	  { cat $(PROGRAM_BUILD)/demo-build.log; exit 1; }
	@rm -rf $(BUILD)/demo
	@mkdir -p $(BUILD)
	@cp -r examples/bbs $(BUILD)/demo
	@cd $(BUILD)/demo && "$(abspath $(PROGRAM_BUILD))/quillset"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(PROGRAM_BUILD) build-cross-*

# The sources' layout, by the clang-format of the Debian release the project builds on and the
# rules in .clang-format. format-check fails and shows each difference; format rewrites.
CLANG_FORMAT ?= clang-format-14
FORMAT_DIRS = src tests faults bench fuzz tools
FORMAT_FILES = $(shell find $(FORMAT_DIRS) -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

format:
	@bash scripts/install-deps --check
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@bash scripts/install-deps --check
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# Every include between the folders of src/ against the table in docs/layers.md.
layer-check:
	@bash scripts/check-layers

# Fuzzing with clang's libFuzzer in its own build tree; each target runs FUZZ_SECONDS with the
# committed corpus as its seeds. New inputs collect in $(FUZZ_BUILD)/corpus, findings in
# $(FUZZ_BUILD)/findings; a finding worth keeping is copied into fuzz/corpus/<target>/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
# The hub list needs room for lines past the 32,766-byte limit; keys and numbers do not.
FUZZ_MAX_LEN_hub_list = 70000
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g

.PHONY: fuzz fuzz-build
fuzz-build:
	@bash scripts/install-deps --check
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILLSET_FUZZ=ON "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  case $$t in hub_list) max=$(FUZZ_MAX_LEN_hub_list);; *) max=4096;; esac; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/findings/$$t; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/fuzz/$${t}_fuzz $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
	    -max_total_time=$(FUZZ_SECONDS) -max_len=$$max -timeout=10 -rss_limit_mb=1024 \
	    -malloc_limit_mb=64 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$t/; \
	done

# Shipping: `make install [PREFIX=/usr/local] [DESTDIR=...]` installs the stripped program, the
# manual page, the bash completion, the changelog and the copyright from the program's own tree;
# `make uninstall` removes exactly the files the last install wrote, where it wrote them (the
# list keeps the DESTDIR, which CMake's own manifest leaves out, so an uninstall can never hit
# the system's copy after a staged install); `make package` builds the Debian package in
# $(BUILD); `make screenshots` redraws the README's pictures in docs/screens from a scripted
# run on the sample BBS.
PREFIX ?= /usr/local
INSTALLED_FILES = $(PROGRAM_BUILD)/installed_files.txt

.PHONY: install uninstall package screenshots
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(PROGRAM_BUILD) --prefix "$(PREFIX)" --strip
	@while IFS= read -r file || [ -n "$$file" ]; do printf '%s%s\n' "$(DESTDIR)" "$$file"; done \
	  < $(PROGRAM_BUILD)/install_manifest.txt > $(INSTALLED_FILES)

uninstall:
	@test -f $(INSTALLED_FILES) || \
	  { echo "nothing to uninstall: $(INSTALLED_FILES) lists no make install" >&2; exit 1; }
	@while IFS= read -r file; do \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "-- Removing: $$file"; rm -f -- "$$file"; fi; \
	done < $(INSTALLED_FILES)
	@rm -f $(INSTALLED_FILES)

# Every time stamp in the package is SOURCE_DATE_EPOCH: by default the last commit's time, or
# outside a git checkout the date of the changelog's latest entry, so two builds of one commit
# give the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || \
  date -d "$$(sed -n 's/^ -- .*>  //p' packaging/debian/changelog | head -n 1)" +%s)

package: all
	SOURCE_DATE_EPOCH="$(SOURCE_DATE_EPOCH)" cmake --build $(BUILD) --target package

screenshots: all
	$(BUILD)/tools/screenshots examples/bbs docs/screens

# Benchmarks (not part of CI) in a Release tree of their own at -O2: the hot loops first, then
# the whole runs against their floors, which print the table of targets (exit status 1 when a
# target is not met). BENCH_FLAGS passes options such as --runs 9 or --keep.
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?=

.PHONY: bench
bench:
	@bash scripts/install-deps --check
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target quillset bench_hot_loops bench_whole_run
	$(BENCH_BUILD)/bench/bench_hot_loops
	$(BENCH_BUILD)/bench/bench_whole_run --work $(BENCH_BUILD)/bench-work $(BENCH_FLAGS)
