#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# and only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-private-dev libgl-dev
    qt6-declarative-dev qt6-declarative-dev-tools qt6-shadertools-dev qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml-workerscript
    libjpeg62-turbo-dev libjpeg-turbo-progs
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-dejavu-core
    tzdata
    xvfb xauth xdotool x11-utils x11-apps imagemagick python3 libgl1-mesa-dri openbox
    libgif-dev
    clang libclang-rt-14-dev
    doxygen
    ola ola-python iproute2 util-linux ffmpeg libfaketime
    qt6-tools-dev
    dpkg-dev file lintian help2man systemd
    mosquitto mosquitto-clients libmosquitto-dev openssl libsystemd-dev python3-jinja2
    qt6-websockets-dev chromium chromium-driver python3-selenium
    xfonts-base xfonts-efont-unicode xfonts-unifont xfonts-mplus xfonts-shinonome fonts-misaki
    tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn
    python3-jsonschema
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
