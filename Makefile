# The two commands of a new user: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(if $(shell command -v ninja),-G Ninja,)

.PHONY: all build run test test-sanitize clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD)

# Compiles the bundled example into a fresh stand-in program file and prints
# the key binding list.
run: build
	tools/make_standin.sh $(BUILD)/zel.com
	cd examples && ../$(BUILD)/zelcust -k zel.cfg ../$(BUILD)/zel.com

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DZELCUST_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

clean:
	rm -rf build build-sanitize
