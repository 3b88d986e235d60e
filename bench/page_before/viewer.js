// The viewer page's script as it was before it drew by size on the screen (one
// instanced draw per kind, a fixed triangle budget), kept as the yardstick of
// bench/export_bench.cc, which puts it in the place of a page's own script.
// The viewer of orbiform-export's .html page: the solids of the page's data
// elements drawn with WebGL2, each kind in one instanced draw of one unit solid
// (a sphere, a frustum whose end radii come with each instance, a four-cornered
// plate), lit as the POV-Ray scene is, the polar axis (the file's z) up.
'use strict';

(function () {
  const KIND_NAMES = ['spheres', 'cones', 'polygons'];
  const FLOATS = [4, 8, 12]; // per solid: centre and radius; two ends and radii; four corners
  const NARROW_FIELD = (40 * Math.PI) / 180; // the picture's narrower side, as the scene's camera sees
  const BACK = [0.55, -1.0, 0.45]; // from the shape towards the camera, as in the scene
  const KEY_LIGHT = [-1.2, -1.5, 2.2]; // the scene's light, from the shape, at the first view
  const BACKGROUND = [0.97, 0.97, 0.95];
  // The most triangles a frame draws: the unit solids have fewer segments than
  // --resolution asks where the shape has very many solids.
  const TRIANGLE_BUDGET = 20e6;

  const canvas = document.getElementById('view');
  const loading = document.getElementById('loading');

  function say(text) {
    loading.textContent = text;
    loading.hidden = false;
  }

  function fail(text) {
    say(text);
    loading.classList.add('failed');
    document.body.dataset.state = 'failed';
    console.error(text);
  }

  const nextFrame = () => new Promise((resolve) => setTimeout(resolve, 0));

  // --- the data ---

  const BASE64 = new Uint8Array(128);
  for (let i = 0; i < 64; ++i) {
    BASE64['ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'.charCodeAt(i)] = i;
  }

  function decodedLength(text) {
    const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
    return (text.length / 4) * 3 - padding;
  }

  // Decodes text's base64 into bytes from at; returns the end.
  function decodeInto(text, bytes, at) {
    const length = decodedLength(text);
    if (bytes.setFromBase64) return at + bytes.subarray(at, at + length).setFromBase64(text).written;
    const n = text.length - (text.endsWith('=') ? 4 : 0);
    let i = 0;
    for (; i < n; i += 4) {
      const v =
        (BASE64[text.charCodeAt(i)] << 18) |
        (BASE64[text.charCodeAt(i + 1)] << 12) |
        (BASE64[text.charCodeAt(i + 2)] << 6) |
        BASE64[text.charCodeAt(i + 3)];
      bytes[at++] = v >> 16;
      bytes[at++] = (v >> 8) & 255;
      bytes[at++] = v & 255;
    }
    if (i < text.length) {
      const v = (BASE64[text.charCodeAt(i)] << 18) | (BASE64[text.charCodeAt(i + 1)] << 12) |
        (text[i + 2] === '=' ? 0 : BASE64[text.charCodeAt(i + 2)] << 6);
      bytes[at++] = v >> 16;
      if (text[i + 2] !== '=') bytes[at++] = (v >> 8) & 255;
    }
    return at;
  }

  // Each kind's solids as one Float32Array, the elements removed as they are read.
  async function readSolids(counts) {
    const chunks = [[], [], []];
    for (const element of document.querySelectorAll('script[type="application/x-orbiform"]')) {
      chunks[KIND_NAMES.indexOf(element.dataset.kind)].push(element);
    }
    const solids = [];
    for (let k = 0; k < 3; ++k) {
      let bytes = 0;
      for (const element of chunks[k]) bytes += decodedLength(element.textContent);
      const floats = new Float32Array(bytes / 4);
      const view = new Uint8Array(floats.buffer);
      let at = 0, since = 0;
      for (const element of chunks[k]) {
        const text = element.textContent;
        at = decodeInto(text, view, at);
        element.remove();
        since += text.length;
        if (since > 16e6) {
          since = 0;
          say(`Reading the ${KIND_NAMES[k]}: ${Math.round((100 * at) / Math.max(bytes, 1))}%`);
          await nextFrame();
        }
      }
      if (floats.length !== counts[k] * FLOATS[k]) throw new Error(`the page's ${KIND_NAMES[k]} are incomplete`);
      solids.push(floats);
    }
    return solids;
  }

  // --- the unit solids, built as the exporter's tessellation builds them ---

  function unitSphere(segments) {
    const bands = Math.max(2, Math.floor(segments / 2));
    const positions = [0, 0, 1];
    for (let k = 1; k < bands; ++k) {
      const theta = (Math.PI * k) / bands;
      for (let j = 0; j < segments; ++j) {
        const phi = (2 * Math.PI * j) / segments;
        positions.push(Math.sin(theta) * Math.cos(phi), Math.sin(theta) * Math.sin(phi), Math.cos(theta));
      }
    }
    positions.push(0, 0, -1);
    const n = segments, rings = bands - 1, bottom = 1 + rings * n;
    const at = (ring, j) => 1 + ring * n + (j % n);
    const indices = [];
    for (let j = 0; j < n; ++j) {
      indices.push(0, at(0, j), at(0, j + 1));
      for (let k = 0; k + 1 < rings; ++k) {
        indices.push(at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j), at(k + 1, j + 1), at(k, j + 1));
      }
      indices.push(bottom, at(rings - 1, j + 1), at(rings - 1, j));
    }
    return { vertices: new Float32Array(positions), indices: new Uint32Array(indices) };
  }

  // Per vertex: the circle's cosine and sine (0 at a cap's centre), the end (0
  // the base, 1 the apex) and whether it is a cap's. The side's two rims, then
  // each cap's rim and centre, as the exporter lays out a cone.
  function unitFrustum(segments) {
    const n = segments, vertices = [];
    const rim = (t, cap) => {
      for (let j = 0; j < n; ++j) {
        const phi = (2 * Math.PI * j) / n;
        vertices.push(Math.cos(phi), Math.sin(phi), t, cap);
      }
    };
    rim(0, 0);
    rim(1, 0);
    rim(0, 1);
    vertices.push(0, 0, 0, 1);
    rim(1, 1);
    vertices.push(0, 0, 1, 1);
    const indices = [];
    for (let j = 0; j < n; ++j) {
      const k = (j + 1) % n;
      indices.push(j, k, n + k, j, n + k, n + j);
    }
    for (let j = 0; j < n; ++j) indices.push(3 * n, 2 * n + ((j + 1) % n), 2 * n + j);
    for (let j = 0; j < n; ++j) indices.push(4 * n + 1, 3 * n + 1 + j, 3 * n + 1 + ((j + 1) % n));
    return { vertices: new Float32Array(vertices), indices: new Uint32Array(indices) };
  }

  function segmentsFor(counts, resolution) {
    for (let s = resolution; s > 3; --s) {
      const bands = Math.max(2, Math.floor(s / 2));
      if (counts[0] * 2 * s * (bands - 1) + counts[1] * 4 * s + counts[2] * 2 <= TRIANGLE_BUDGET) return s;
    }
    return 3;
  }

  // --- the shaders ---

  const LIGHTING = `#version 300 es
precision highp float;
in vec3 v_normal;
in vec3 v_position;
uniform vec3 u_colour;
uniform vec3 u_light;
uniform bool u_two_sided;
out vec4 colour;
// The scene's finish: ambient 0.12, diffuse 0.75, specular 0.35 of roughness
// 0.02, from a key light and a light of 0.35 at the camera.
float highlight(vec3 n, vec3 toward, vec3 view) {
  return pow(max(dot(n, normalize(toward + view)), 0.0), 50.0);
}
void main() {
  vec3 n = normalize(v_normal);
  if (u_two_sided && !gl_FrontFacing) n = -n;
  vec3 view = normalize(-v_position);
  float key = max(dot(n, u_light), 0.0);
  float head = max(dot(n, view), 0.0);
  vec3 lit = u_colour * (0.12 + 0.75 * (key + 0.35 * head));
  lit += vec3(0.35 * (key > 0.0 ? highlight(n, u_light, view) : 0.0) + 0.35 * 0.35 * highlight(n, view, view));
  colour = vec4(pow(min(lit, vec3(1.0)), vec3(1.0 / 2.2)), 1.0);
}`;

  const SPHERE_VERTEX = `#version 300 es
layout(location = 0) in vec3 a_unit;
layout(location = 1) in vec4 a_sphere;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_normal;
out vec3 v_position;
void main() {
  vec4 at = u_view * vec4(a_sphere.xyz + a_unit * a_sphere.w, 1.0);
  v_position = at.xyz;
  v_normal = mat3(u_view) * a_unit;
  gl_Position = u_projection * at;
}`;

  // The exporter's frame of a cone: w along it, u and v across, from the same helper axis.
  const CONE_VERTEX = `#version 300 es
layout(location = 0) in vec4 a_unit;
layout(location = 1) in vec4 a_base;
layout(location = 2) in vec4 a_apex;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_normal;
out vec3 v_position;
void main() {
  vec3 axis = a_apex.xyz - a_base.xyz;
  float height = length(axis);
  vec3 w = axis / height;
  vec3 helper = abs(w.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 u = normalize(cross(helper, w));
  vec3 v = cross(w, u);
  vec3 out_ = u * a_unit.x + v * a_unit.y;
  float t = a_unit.z;
  vec3 world = mix(a_base.xyz, a_apex.xyz, t) + out_ * mix(a_base.w, a_apex.w, t);
  vec3 normal = a_unit.w > 0.5 ? (t < 0.5 ? -w : w) : normalize(out_ * height + w * (a_base.w - a_apex.w));
  vec4 at = u_view * vec4(world, 1.0);
  v_position = at.xyz;
  v_normal = mat3(u_view) * normal;
  gl_Position = u_projection * at;
}`;

  // Two triangles over four corners (a triangle's last corner twice), with
  // Newell's normal of the outline, as the exporter's plates have.
  const PLATE_VERTEX = `#version 300 es
layout(location = 0) in float a_corner;
layout(location = 1) in vec3 a_c0;
layout(location = 2) in vec3 a_c1;
layout(location = 3) in vec3 a_c2;
layout(location = 4) in vec3 a_c3;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_normal;
out vec3 v_position;
void main() {
  vec3 c[4] = vec3[4](vec3(0.0), a_c1 - a_c0, a_c2 - a_c0, a_c3 - a_c0);
  vec3 n = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    vec3 a = c[i], b = c[(i + 1) % 4];
    n += vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, 1.0);
  int corner = int[6](0, 1, 2, 0, 2, 3)[int(a_corner)];
  vec4 at = u_view * vec4(a_c0 + c[corner], 1.0);
  v_position = at.xyz;
  v_normal = mat3(u_view) * n;
  gl_Position = u_projection * at;
}`;

  function program(gl, vertexSource) {
    const made = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, LIGHTING]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(made, shader);
    }
    gl.linkProgram(made);
    if (!gl.getProgramParameter(made, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(made));
    const uniforms = {};
    for (const name of ['u_view', 'u_projection', 'u_colour', 'u_light', 'u_two_sided']) {
      uniforms[name] = gl.getUniformLocation(made, name);
    }
    return { program: made, uniforms };
  }

  function buffer(gl, target, data) {
    const made = gl.createBuffer();
    gl.bindBuffer(target, made);
    gl.bufferData(target, data, gl.STATIC_DRAW);
    return made;
  }

  // attributes: [location, size, stride in floats, offset in floats, divisor]
  function vertexArray(gl, perVertex, attributes, perInstance, instanceAttributes, indices) {
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    const bind = (data, list) => {
      buffer(gl, gl.ARRAY_BUFFER, data);
      for (const [location, size, stride, offset, divisor] of list) {
        gl.enableVertexAttribArray(location);
        gl.vertexAttribPointer(location, size, gl.FLOAT, false, stride * 4, offset * 4);
        gl.vertexAttribDivisor(location, divisor);
      }
    };
    bind(perVertex, attributes);
    bind(perInstance, instanceAttributes);
    if (indices) buffer(gl, gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bindVertexArray(null);
    return vao;
  }

  // --- small matrix arithmetic, column-major as WebGL takes it ---

  const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const normalize = (a) => {
    const l = Math.hypot(a[0], a[1], a[2]) || 1;
    return [a[0] / l, a[1] / l, a[2] / l];
  };

  function lookAt(eye, target, up) {
    const z = normalize(sub(eye, target)), x = normalize(cross(up, z)), y = cross(z, x);
    return new Float32Array([
      x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
      -dot(x, eye), -dot(y, eye), -dot(z, eye), 1,
    ]);
  }

  function perspective(fieldY, aspect, near, far) {
    const f = 1 / Math.tan(fieldY / 2), d = near - far;
    return new Float32Array([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / d, -1, 0, 0, (2 * far * near) / d, 0]);
  }

  // --- the viewer ---

  async function start() {
    const shapeElement = document.getElementById('orbiform-shape');
    if (!shapeElement) return fail('This page holds no shape: orbiform-export writes the page with one.');
    const shape = JSON.parse(shapeElement.textContent);
    const counts = KIND_NAMES.map((name) => shape.counts[name]);
    const total = counts[0] + counts[1] + counts[2];
    document.title = `${shape.name} - orbiform`;
    document.getElementById('shape-name').textContent = shape.name;
    const segments = segmentsFor(counts, shape.resolution);
    const instanced = KIND_NAMES.map((name, k) => (counts[k] ? `${counts[k].toLocaleString('en-US')} ${name}` : ''))
      .filter((text) => text)
      .join(', ');
    say(total ? `Loading ${instanced}, drawn as instances\u2026` : 'Loading\u2026');
    await nextFrame();

    const gl = canvas.getContext('webgl2', { antialias: true, preserveDrawingBuffer: true });
    if (!gl) return fail('This browser cannot show the shape: it has no WebGL2.');
    // Marks for a look at the load in a browser's tools: the data read, then drawn.
    performance.mark('orbiform-read');
    const solids = await readSolids(counts);
    performance.mark('orbiform-draw');
    say(`Drawing ${instanced}\u2026`);
    await nextFrame();

    const sphere = unitSphere(segments), frustum = unitFrustum(segments);
    const programs = [program(gl, SPHERE_VERTEX), program(gl, CONE_VERTEX), program(gl, PLATE_VERTEX)];
    const draws = [
      {
        vao: vertexArray(gl, sphere.vertices, [[0, 3, 3, 0, 0]], solids[0], [[1, 4, 4, 0, 1]], sphere.indices),
        count: sphere.indices.length,
      },
      {
        vao: vertexArray(gl, frustum.vertices, [[0, 4, 4, 0, 0]], solids[1],
          [[1, 4, 8, 0, 1], [2, 4, 8, 4, 1]], frustum.indices),
        count: frustum.indices.length,
      },
      {
        vao: vertexArray(gl, new Float32Array([0, 1, 2, 3, 4, 5]), [[0, 1, 1, 0, 0]], solids[2],
          [[1, 3, 12, 0, 1], [2, 3, 12, 3, 1], [3, 3, 12, 6, 1], [4, 3, 12, 9, 1]], null),
        count: 6,
      },
    ];
    const visible = [true, true, true];

    // The view: turned about the polar axis (yaw) and tilted towards it (pitch).
    const low = shape.bounds ? shape.bounds[0] : [-1, -1, -1], high = shape.bounds ? shape.bounds[1] : [1, 1, 1];
    const centre = [0, 1, 2].map((i) => (low[i] + high[i]) / 2);
    const radius = Math.max(Math.hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2, 1e-3);
    const camera = { target: centre, distance: 1, yaw: 0, pitch: 0 };
    const eyeOf = (c) => {
      const r = c.distance * Math.cos(c.pitch);
      return [c.target[0] + r * Math.cos(c.yaw), c.target[1] + r * Math.sin(c.yaw),
        c.target[2] + c.distance * Math.sin(c.pitch)];
    };
    const fieldY = () => {
      const aspect = canvas.width / canvas.height;
      return aspect >= 1 ? NARROW_FIELD : 2 * Math.atan(Math.tan(NARROW_FIELD / 2) / aspect);
    };
    function frame() {
      camera.target = centre.slice();
      // The shape's bounding sphere within the narrower side, with a margin.
      camera.distance = (radius / Math.sin(NARROW_FIELD / 2)) * 1.05;
      camera.yaw = Math.atan2(BACK[1], BACK[0]);
      camera.pitch = Math.atan2(BACK[2], Math.hypot(BACK[0], BACK[1]));
      redraw();
    }
    let pending = false, drawn = false;
    frame();
    // The key light turns with the camera, from where it stands at the first view.
    const first = lookAt(eyeOf(camera), camera.target, [0, 0, 1]);
    const light = normalize([0, 1, 2].map((i) =>
      first[i] * KEY_LIGHT[0] + first[4 + i] * KEY_LIGHT[1] + first[8 + i] * KEY_LIGHT[2]));

    function redraw() {
      if (!pending) {
        pending = true;
        requestAnimationFrame(draw);
      }
    }
    function draw() {
      pending = false;
      const width = Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio));
      const height = Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio));
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      gl.viewport(0, 0, width, height);
      const background = BACKGROUND.map((c) => Math.pow(c, 1 / 2.2));
      gl.clearColor(background[0], background[1], background[2], 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      gl.enable(gl.DEPTH_TEST);
      const eye = eyeOf(camera);
      const reach = Math.hypot(...sub(eye, centre));
      const far = reach + radius * 1.1;
      const near = Math.max(reach - radius * 1.1, far * 1e-4);
      const view = lookAt(eye, camera.target, [0, 0, 1]);
      const projection = perspective(fieldY(), width / height, near, far);
      for (let k = 0; k < 3; ++k) {
        if (!visible[k] || counts[k] === 0) continue;
        const { program: p, uniforms } = programs[k];
        gl.useProgram(p);
        gl.uniformMatrix4fv(uniforms.u_view, false, view);
        gl.uniformMatrix4fv(uniforms.u_projection, false, projection);
        gl.uniform3fv(uniforms.u_colour, shape.colours[k]);
        gl.uniform3fv(uniforms.u_light, light);
        gl.uniform1i(uniforms.u_two_sided, k === 2 ? 1 : 0);
        // Spheres and cones are closed and face outward; a plate shows both sides.
        if (k === 2) gl.disable(gl.CULL_FACE);
        else gl.enable(gl.CULL_FACE);
        gl.bindVertexArray(draws[k].vao);
        if (k === 2) gl.drawArraysInstanced(gl.TRIANGLES, 0, draws[k].count, counts[k]);
        else gl.drawElementsInstanced(gl.TRIANGLES, draws[k].count, gl.UNSIGNED_INT, 0, counts[k]);
      }
      gl.bindVertexArray(null);
      if (!drawn) {
        drawn = true;
        loading.hidden = true;
        // Ready once the first frame is on the screen: the next one is asked for.
        requestAnimationFrame(() => {
          window.orbiformFirstFrame = performance.now();
          document.body.dataset.state = 'ready';
        });
      }
    }

    // --- the panel ---
    const kinds = document.getElementById('kinds');
    KIND_NAMES.forEach((name, k) => {
      const row = kinds.insertRow();
      const toggle = document.createElement('input');
      toggle.type = 'checkbox';
      toggle.checked = true;
      toggle.disabled = counts[k] === 0;
      toggle.dataset.kind = name;
      toggle.id = `show-${name}`;
      toggle.addEventListener('change', () => {
        visible[k] = toggle.checked;
        redraw();
      });
      const label = document.createElement('label');
      label.htmlFor = toggle.id;
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `rgb(${shape.colours[k].map((c) => Math.round(255 * Math.pow(c, 1 / 2.2))).join(',')})`;
      label.append(swatch, name);
      row.insertCell().append(toggle, label);
      const count = row.insertCell();
      count.className = 'count';
      count.textContent = counts[k].toLocaleString('en-US');
    });
    document.getElementById('drawn').textContent = total
      ? `Each kind drawn as instances of one unit solid of ${segments} segments.`
      : 'The shape has no solids.';
    const answers = document.getElementById('answers');
    for (const [name, value] of shape.answers) {
      const row = answers.insertRow();
      row.insertCell().textContent = name.toLowerCase();
      row.insertCell().textContent = value;
    }
    if (shape.answers.length === 0) document.getElementById('answers-box').hidden = true;
    document.getElementById('frame').addEventListener('click', frame);
    document.getElementById('save').addEventListener('click', () => {
      draw();
      canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = `${shape.name.replace(/\.[^.]*$/, '') || 'shape'}.png`;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      }, 'image/png');
    });

    // --- turning, moving and zooming ---
    const pointers = new Map();
    let panning = false;
    const worldPerPixel = () => (2 * camera.distance * Math.tan(fieldY() / 2)) / canvas.clientHeight;
    function pan(dx, dy) {
      const view = lookAt(eyeOf(camera), camera.target, [0, 0, 1]);
      const s = worldPerPixel();
      for (let i = 0; i < 3; ++i) camera.target[i] += (-dx * view[4 * i] + dy * view[4 * i + 1]) * s;
    }
    function zoom(factor) {
      camera.distance = Math.min(Math.max(camera.distance * factor, radius * 1e-3), radius * 1e3);
    }
    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      panning = event.button === 2 || event.shiftKey || event.ctrlKey;
    });
    canvas.addEventListener('pointermove', (event) => {
      const was = pointers.get(event.pointerId);
      if (!was) return;
      const now = { x: event.clientX, y: event.clientY };
      if (pointers.size === 1) {
        const dx = now.x - was.x, dy = now.y - was.y;
        if (panning) {
          pan(dx, dy);
        } else {
          camera.yaw -= dx * 0.008;
          camera.pitch = Math.min(Math.max(camera.pitch + dy * 0.008, -1.55), 1.55);
        }
      } else if (pointers.size === 2) {
        const other = [...pointers].find(([id]) => id !== event.pointerId)[1];
        pan((now.x - was.x) / 2, (now.y - was.y) / 2);
        const before = Math.hypot(was.x - other.x, was.y - other.y);
        const after = Math.hypot(now.x - other.x, now.y - other.y);
        if (before > 0 && after > 0) zoom(before / after);
      }
      pointers.set(event.pointerId, now);
      redraw();
    });
    const release = (event) => pointers.delete(event.pointerId);
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
      zoom(Math.exp(event.deltaY * lines * 0.0015));
      redraw();
    }, { passive: false });
    canvas.addEventListener('dblclick', frame);
    window.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.key === 'f' || event.key === 'F' || event.key === 'Home') frame();
    });
    window.addEventListener('resize', redraw);
    redraw();
  }

  start().catch((error) => fail(`The shape could not be shown: ${error.message}`));
})();
