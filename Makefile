# SPDX-License-Identifier: MIT
# The two commands of a new user: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(if $(shell command -v ninja),-G Ninja,)
# WERROR=1 makes every warning an error, as CI builds.
WERROR ?=
WERROR_FLAG := $(if $(WERROR),-DZELCUST_WERROR=ON,)

.PHONY: all build run test test-sanitize test-clang clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS) $(WERROR_FLAG)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD)

# Compiles the bundled example into a fresh stand-in program file and prints
# the key binding list.
run: build
	tools/make_standin.sh $(BUILD)/zel.com
	$(BUILD)/zelcust -k examples/zel.cfg $(BUILD)/zel.com

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DZELCUST_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The same tests built by clang.
test-clang:
	CXX=clang++ $(MAKE) test BUILD=build-clang

clean:
	rm -rf build build-sanitize build-clang build-fuzz build-bench

# The libFuzzer harness (clang): replays the kept regression inputs, then
# fuzzes for FUZZ_SECONDS from the seed corpus; any finding fails.
FUZZ_SECONDS ?= 60
IMAGE_FUZZ_SECONDS ?= 30
WALK_FUZZ_SECONDS ?= 30
LSP_FUZZ_SECONDS ?= 30
FUZZ_BUILD = build-fuzz
.PHONY: fuzz
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DZELCUST_FUZZ=ON -DBUILD_TESTING=OFF $(WERROR_FLAG)
	cmake --build $(FUZZ_BUILD)
	$(FUZZ_BUILD)/config_fuzzer -timeout=10 fuzz/regressions/*
	$(FUZZ_BUILD)/image_fuzzer -timeout=10 fuzz/regressions-image/*
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/image-corpus
	$(FUZZ_BUILD)/config_fuzzer -dict=fuzz/config_fuzzer.dict -max_total_time=$(FUZZ_SECONDS) \
	  -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 \
	  $(FUZZ_BUILD)/corpus fuzz/corpus
	$(FUZZ_BUILD)/image_fuzzer -max_total_time=$(IMAGE_FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	  -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 $(FUZZ_BUILD)/image-corpus fuzz/image-corpus
	mkdir -p $(FUZZ_BUILD)/walk-corpus
	$(FUZZ_BUILD)/line_walk_fuzzer -dict=fuzz/config_fuzzer.dict -max_total_time=$(WALK_FUZZ_SECONDS) \
	  -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 \
	  $(FUZZ_BUILD)/walk-corpus fuzz/corpus
	@if [ -x $(FUZZ_BUILD)/lsp_fuzzer ]; then \
	  mkdir -p $(FUZZ_BUILD)/lsp-corpus && \
	  $(FUZZ_BUILD)/lsp_fuzzer -max_total_time=$(LSP_FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 $(FUZZ_BUILD)/lsp-corpus; \
	else echo "no lsp_fuzzer: the language server needs nlohmann-json"; fi

# The benchmark: an optimised build, the largest legal configuration and
# statement-dense files of 1 to 8 MB, each beside its baselines and targets.
.PHONY: bench
bench:
	python3 bench/run.py
