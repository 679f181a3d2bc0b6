'use strict';
// The operator's page: the wall of live boards and the forms that change
// them. Everything a sign or a user supplies goes into the page as text
// (textContent, value), never as HTML.

const signs = new Map();   // id -> { state, groups, tile, canvas, caption parts }
const sets = new Map();    // "sign/ID" or "group/NAME" -> { object: the retained set object, error }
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
  sign = { state: {}, groups: [], tile, canvas, status, line, alert, error, group: null };
  signs.set(id, sign);
  return sign;
}

// A sign's state is what some sign account published: every field is checked
// before it is used, and one of the wrong type counts as not given.
const isText = value => typeof value === 'string';
const textList = value => (Array.isArray(value) && value.every(isText) ? value : null);
const colorOf = value => (isText(value) && /^#[0-9A-Fa-f]{6}$/.test(value) ? value.toLowerCase() : null);
const wholeNumber = (value, least, most) => (Number.isInteger(value) && value >= least && value <= most ? value : null);
const booleanOf = value => (typeof value === 'boolean' ? value : null);
const objectOf = value => (value && typeof value === 'object' && !Array.isArray(value) ? value : {});

function showSign(message) {
  const id = String(message.id);
  if (message.removed) {
    const sign = signs.get(id);
    if (sign) { sign.tile.remove(); signs.delete(id); }
    updateTargets();
    return;
  }
  const sign = signTile(id);
  sign.state = message;
  const online = message.online === true;
  // A state that names no groups (a sign's will) leaves the sign where it was.
  const groups = textList(message.groups);
  if (groups) sign.groups = groups;
  const group = sign.groups.length ? sign.groups[0] : '';
  if (sign.group !== group) {
    groupSection(group).append(sign.tile);
    sign.group = group;
  }
  sign.tile.classList.toggle('offline', !online);
  sign.tile.dataset.online = online ? 'true' : 'false';
  sign.status.textContent = online ? (message.running === false ? 'online, stopped' : 'online') : 'offline';
  const lines = textList(message.lines) || [];
  const index = wholeNumber(message.line, 0, lines.length - 1);
  const alert = isText(message.alert) ? message.alert : '';
  // Between lines, and during an alert, no line of the show is on the board.
  const onShow = online && !alert && index !== null;
  sign.line.textContent = onShow ? 'Line ' + (index + 1) + '/' + lines.length + ': ' + lines[index] : '';
  sign.alert.textContent = online && alert ? 'Alert: ' + alert : '';
  sign.error.textContent = isText(message.error) && message.error ? 'Error: ' + message.error : '';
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
  const object = objectOf(message.object);
  const error = isText(message.error) ? message.error : '';
  if (Object.keys(object).length || error) sets.set(key, { object, error });
  else sets.delete(key);
  updateTargets();
  if (target.value === key) fillForm(key, true);
}

function updateTargets() {
  const keys = new Set();
  for (const [id, sign] of signs) {
    keys.add('sign/' + id);
    for (const group of sign.groups) keys.add('group/' + group);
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

// The form's controls; each field of a set object that one of them changes,
// and how the control's value reads as that field.
const controls = {
  lines: { control: document.getElementById('lines'), fields: ['lines', 'text'], state: value => ({ lines: value.split('\n') }) },
  lit: { control: document.getElementById('lit'), fields: ['litColor'], state: value => ({ litColor: value.toUpperCase() }) },
  unlit: { control: document.getElementById('unlit'), fields: ['unlitColor'], state: value => ({ unlitColor: value.toUpperCase() }) },
  speed: { control: document.getElementById('speed'), fields: ['interval', 'speed'], state: value => ({ speed: Number(value) }) },
  rows: { control: document.getElementById('rows'), fields: ['rows'], state: value => ({ rows: Number(value) }) },
  spacing: { control: document.getElementById('spacing'), fields: ['spacing'], state: value => ({ spacing: Number(value) }) },
  brightness: { control: document.getElementById('brightness'), fields: ['brightness'], state: value => ({ brightness: Number(value) }) },
  running: { control: document.getElementById('running'), fields: ['running'], state: value => ({ running: value }) },
};
// What each control held when the form was filled: a control that still
// holds it was not changed by the operator, and Set leaves its field alone.
let filled = {};

const valueOf = control => (control.type === 'checkbox' ? control.checked : control.value);

// What the form starts from for a target: its own set object; for a sign,
// what the sign reports where its object says nothing. A group's form takes
// nothing from its signs, which speak only for themselves.
function startValues(key) {
  const object = (sets.get(key) || {}).object || {};
  const [kind, ...rest] = key.split('/');
  const reported = kind === 'sign' ? objectOf((signs.get(rest.join('/')) || {}).state) : {};
  const given = (field, check) => {
    const own = check(object[field]);
    return own !== null ? own : check(reported[field]);
  };
  const lines = given('lines', textList) || [];
  const interval = given('interval', value => wholeNumber(value, 10, 655350)) || 100;
  const running = given('running', booleanOf);
  return {
    lines: lines.join('\n'),
    lit: given('litColor', colorOf) || '#00ff00',
    unlit: given('unlitColor', colorOf) || '#008080',
    speed: String(Math.round(100000 / interval) / 100),
    rows: String(given('rows', value => wholeNumber(value, 1, 100)) || 11),
    spacing: String(given('spacing', value => wholeNumber(value, 0, 1000)) ?? 0),
    brightness: String(given('brightness', value => wholeNumber(value, 0, 100)) ?? 100),
    running: running !== false,
  };
}

// Fills the form for a target. With keepEdits, a control the operator has
// changed keeps its value (its object changed underneath it).
function fillForm(key, keepEdits) {
  const values = startValues(key);
  for (const [name, { control }] of Object.entries(controls)) {
    if (keepEdits && valueOf(control) !== filled[name]) continue;
    if (control.type === 'checkbox') control.checked = values[name];
    else control.value = values[name];
  }
  filled = values;
}

function chooseTarget(key) {
  target.value = key;
  fillForm(key, false);
  const error = (sets.get(key) || {}).error;
  if (error) {
    result.classList.add('error');
    result.textContent = key + ': ' + error;
  }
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
  // The target's own object with only the fields the operator changed over
  // it, as dotticker-fleet set would publish it; nothing read from a sign.
  const state = Object.assign({}, (sets.get(target.value) || {}).object);
  for (const [name, { control, fields, state: field }] of Object.entries(controls)) {
    if (valueOf(control) === filled[name]) continue;
    for (const old of fields) delete state[old];
    Object.assign(state, field(valueOf(control)));
  }
  post('/api/set', Object.assign(targetFields(), { state }));
});

// A value the browser refuses is not sent: the status line says so, and which.
function notSent(event) {
  const control = event.target;
  const label = control.labels.length ? control.labels[0].textContent : control.name;
  result.classList.add('error');
  result.textContent = 'Not sent: ' + label + ': ' + control.validationMessage;
}
document.getElementById('set-form').addEventListener('invalid', notSent, true);
document.getElementById('alert-form').addEventListener('invalid', notSent, true);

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
