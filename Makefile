# Thin wrapper over CMake: every target configures the build tree it needs.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DQUILLSET_WERROR=ON
endif
ifneq ($(CI),)
CMAKE_FLAGS += -DQUILLSET_WERROR=ON
endif

.PHONY: all deps configure test test-long test-sanitize demo clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	bash scripts/install-deps

configure:
	@bash scripts/install-deps --check
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

test: all
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -LE long

test-long: all
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -L long --timeout 7200

test-sanitize:
	@bash scripts/install-deps --check
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DQUILLSET_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) -j $(JOBS) --output-on-failure -LE long

# A fresh copy of the sample BBS every time, so the sample itself never changes.
demo: all
	rm -rf $(BUILD)/demo
	cp -r examples/bbs $(BUILD)/demo
	cd $(BUILD)/demo && ../quillset

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
