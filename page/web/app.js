'use strict';
// The operator's page: the wall of live boards and the forms that change
// them. Everything a sign or a user supplies goes into the page as text
// (textContent, value), never as HTML.

const signs = new Map();   // id -> { state, tile, canvas, caption parts }
const sets = new Map();    // "sign/ID" or "group/NAME" -> the retained set object
const groupSections = new Map();

const wall = document.getElementById('wall');
const target = document.getElementById('target');
const result = document.getElementById('result');

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function groupSection(name) {
  let section = groupSections.get(name);
  if (!section) {
    section = element('section', 'group');
    const heading = element('h2', '', name === '' ? 'No group' : 'Group ' + name);
    section.append(heading, element('div', 'signs'));
    section.setAttribute('aria-label', heading.textContent);
    groupSections.set(name, section);
    const names = [...groupSections.keys()].sort((a, b) => (a === '') - (b === '') || a.localeCompare(b));
    wall.insertBefore(section, groupSections.get(names[names.indexOf(name) + 1]) || null);
  }
  return section.querySelector('.signs');
}

function signTile(id) {
  let sign = signs.get(id);
  if (sign) return sign;
  const tile = element('figure', 'sign');
  tile.dataset.id = id;
  const canvas = element('canvas');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', 'Board of sign ' + id);
  const caption = element('figcaption');
  const name = element('span', 'name', id);
  const status = element('span', 'status');
  const line = element('div', 'line');
  const alert = element('div', 'alert');
  const error = element('div', 'error');
  const edit = element('button', '', 'Edit ' + id);
  edit.type = 'button';
  edit.addEventListener('click', () => { chooseTarget('sign/' + id); document.getElementById('lines').focus(); });
  caption.append(name, status, line, alert, error, edit);
  tile.append(canvas, caption);
  sign = { state: {}, tile, canvas, status, line, alert, error, group: null };
  signs.set(id, sign);
  return sign;
}

function showSign(message) {
  const id = message.id;
  if (message.removed) {
    const sign = signs.get(id);
    if (sign) { sign.tile.remove(); signs.delete(id); }
    updateTargets();
    return;
  }
  const sign = signTile(id);
  sign.state = message;
  const online = message.online === true;
  const groups = Array.isArray(message.groups) ? message.groups.map(String) : [];
  const group = groups.length ? groups[0] : '';
  if (sign.group !== group) {
    groupSection(group).append(sign.tile);
    sign.group = group;
  }
  sign.tile.classList.toggle('offline', !online);
  sign.tile.dataset.online = online ? 'true' : 'false';
  sign.status.textContent = online ? (message.running === false ? 'online, stopped' : 'online') : 'offline';
  const lines = Array.isArray(message.lines) ? message.lines : [];
  const index = message.line;
  // Between lines, and during an alert, no line of the show is on the board.
  const onShow = online && !message.alert && Number.isInteger(index) && index >= 0 && index < lines.length;
  sign.line.textContent = onShow ? 'Line ' + (index + 1) + '/' + lines.length + ': ' + String(lines[index]) : '';
  sign.alert.textContent = online && message.alert ? 'Alert: ' + String(message.alert) : '';
  sign.error.textContent = message.error ? 'Error: ' + String(message.error) : '';
  updateTargets();
}

function showFrame(message) {
  const sign = signs.get(message.id);
  if (!sign) return;
  const picture = new Image();
  picture.onload = () => {
    const canvas = sign.canvas;
    if (canvas.width !== picture.width || canvas.height !== picture.height) {
      canvas.width = picture.width;
      canvas.height = picture.height;
      // Two screen pixels a picture pixel, so a dot reads as a dot; narrower on a small screen.
      canvas.style.width = picture.width * 2 + 'px';
    }
    canvas.getContext('2d').drawImage(picture, 0, 0);
    canvas.dataset.position = String(message.position);
  };
  picture.src = 'data:image/png;base64,' + message.png;
}

function showSet(message) {
  const key = message.kind + '/' + message.name;
  if (message.object && Object.keys(message.object).length) sets.set(key, message.object);
  else sets.delete(key);
  updateTargets();
}

function updateTargets() {
  const keys = new Set();
  for (const [id, sign] of signs) {
    keys.add('sign/' + id);
    for (const group of Array.isArray(sign.state.groups) ? sign.state.groups : []) keys.add('group/' + String(group));
  }
  for (const key of sets.keys()) keys.add(key);
  const wanted = [...keys].sort((a, b) => a.localeCompare(b));
  const present = [...target.options].map(option => option.value);
  if (wanted.join('\n') === present.join('\n')) return;
  const chosen = target.value;
  target.replaceChildren(...wanted.map(key => {
    const [kind, ...rest] = key.split('/');
    return new Option((kind === 'group' ? 'Group ' : 'Sign ') + rest.join('/'), key);
  }));
  if (wanted.includes(chosen)) target.value = chosen;
  else if (wanted.length) chooseTarget(wanted[0]);
}

// What the form starts from: the target's own set object, else what a sign shows.
function chooseTarget(key) {
  target.value = key;
  const object = sets.get(key) || {};
  const [kind, ...rest] = key.split('/');
  const name = rest.join('/');
  let shown = {};
  if (kind === 'sign') shown = (signs.get(name) || {}).state || {};
  else for (const sign of signs.values())
    if (Array.isArray(sign.state.groups) && sign.state.groups.includes(name)) { shown = sign.state; break; }
  const value = field => (field in object ? object[field] : shown[field]);
  const lines = object.lines || (typeof object.text === 'string' ? object.text.split('\n') : shown.lines) || [];
  document.getElementById('lines').value = lines.join('\n');
  document.getElementById('lit').value = (value('litColor') || '#00FF00').toLowerCase();
  document.getElementById('unlit').value = (value('unlitColor') || '#008080').toLowerCase();
  const interval = 'speed' in object ? 1000 / object.speed : value('interval') || 100;
  document.getElementById('speed').value = String(Math.round(100000 / interval) / 100);
  document.getElementById('rows').value = String(value('rows') || 11);
  document.getElementById('running').checked = value('running') !== false;
}

function targetFields() {
  const [kind, ...rest] = target.value.split('/');
  return { [kind]: rest.join('/') };
}

async function post(path, body) {
  result.classList.remove('error');
  result.textContent = 'Sending…';
  try {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
      credentials: 'same-origin',
    });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(answer.error || response.statusText);
    result.textContent = 'Sent to ' + answer.topic;
  } catch (error) {
    result.classList.add('error');
    result.textContent = 'Refused: ' + error.message;
  }
}

target.addEventListener('change', () => chooseTarget(target.value));

document.getElementById('set-form').addEventListener('submit', event => {
  event.preventDefault();
  if (!target.value) return;
  // The target's object with the form's fields over it, as dotticker-fleet set would publish it.
  const state = Object.assign({}, sets.get(target.value) || {});
  delete state.text;
  delete state.interval;
  state.lines = document.getElementById('lines').value.split('\n');
  state.litColor = document.getElementById('lit').value.toUpperCase();
  state.unlitColor = document.getElementById('unlit').value.toUpperCase();
  state.speed = Number(document.getElementById('speed').value);
  state.rows = Number(document.getElementById('rows').value);
  state.running = document.getElementById('running').checked;
  post('/api/set', Object.assign(targetFields(), { state }));
});

document.getElementById('clear').addEventListener('click', () => {
  if (target.value) post('/api/set', Object.assign(targetFields(), { clear: true }));
});

document.getElementById('alert-form').addEventListener('submit', event => {
  event.preventDefault();
  if (!target.value) return;
  const alert = {
    text: document.getElementById('alert-text').value,
    seconds: Number(document.getElementById('alert-seconds').value),
    litColor: document.getElementById('alert-lit').value.toUpperCase(),
  };
  post('/api/alert', Object.assign(targetFields(), { alert }));
});

document.getElementById('cancel-alert').addEventListener('click', () => {
  if (target.value) post('/api/alert', Object.assign(targetFields(), { cancel: true }));
});

function connect() {
  const link = document.getElementById('link');
  const socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/live');
  socket.onopen = () => { link.textContent = 'Live'; };
  socket.onclose = () => {
    link.textContent = 'Connection lost; trying again…';
    setTimeout(connect, 2000);
  };
  socket.onmessage = event => {
    const message = JSON.parse(event.data);
    if (message.type === 'sign') showSign(message);
    else if (message.type === 'frame') showFrame(message);
    else if (message.type === 'set') showSet(message);
    else if (message.type === 'error') {
      result.classList.add('error');
      result.textContent = String(message.message);
    }
  };
}

connect();
