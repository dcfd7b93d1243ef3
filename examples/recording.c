/* Records a per-process view on the simulated Corvath Server, then plays it back, printed. */
#include <stdio.h>
#include <stdlib.h>
#include <vkl.h>

static int on_error(int client, int command, void *userData) { /* the details are read now */
  char *text = NULL;
  (void)userData;
  vkl_get_command_info(client, command, VKL_INFO_ERROR_MESSAGE, &text, NULL);
  fprintf(stderr, "vkl: %s\n", text ? text : "");
  free(text);
  return 0;
}

int main(void) {
  const char *server = "CORVATH_SIM", *user = "monitor", *password = "monitor";
  VKL_DATAITEM items[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},
                          {VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE},
                          {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}};
  int client, session = 0, view, mode = VKL_SERVER_MODE_HISTORICAL, played = 0;
  if (vkl_connect_alloc(on_error, &client) != 0) return 1;
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, NULL);
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, NULL);
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_PASSWORD, &password, -1, NULL);
  vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, NULL);
  if (vkl_connect_ex(client) == 0) { /* a historical connect that fails leaves it unconnected */
    /* Session "demo": a sample every 5 s, no texts, private, continue, orvane_script; its
     * views are named. The server takes the samples itself; the simulated one takes one when
     * the recording starts and one at each request it gets, here the end (1: retain the data). */
    int recorded =
        vkl_create_recording_session(client, "demo", 5, NULL, NULL, NULL, 1, 1, 0, &session) == 0 &&
        vkl_create_view(client, items, 3, "processes", &view) == 0 &&
        vkl_initiate_recording(client) == 0 && vkl_terminate_recording(client, session, 1) == 0;
    /* Over it: no texts, Entire, allow, skip, client, no text, private, orvane_script, and 0:
     * delete its data when the playback ends; then a view of the recorded view's name. */
    if (recorded &&
        vkl_create_playback_session(client, &session, 1, NULL, NULL, 0, 0, 0, 0, 0, NULL, 1, 0,
                                    0, 0) == 0 &&
        vkl_create_view(client, items, 3, "processes", &view) == 0 &&
        vkl_initiate_playback(client) == 0) {
      for (int sample = 1, rows = 0; sample <= 2 && vkl_refresh_ex(client, 1) == 0; ++sample) {
        if (vkl_get_row_count(client, view, &rows) != 0) break;
        printf("sample %d: %d processes\n", sample, rows);
        for (int row = 0; row < rows; ++row) {
          VKL_VALUE spid, login, cpu;
          if (vkl_get_dataitem_value(client, view, &items[1], row, &login) != 0) break;
          if (vkl_get_dataitem_value(client, view, &items[0], row, &spid) == 0 &&
              vkl_get_dataitem_value(client, view, &items[2], row, &cpu) == 0)
            printf("%5d  %-8s %6.2f %%\n", (int)spid.l, login.s, cpu.d);
          free(login.s);
        }
        played = sample;
      }
      vkl_terminate_playback(client);
    }
    vkl_close(client, NULL);
  }
  vkl_connect_drop(client);
  return played != 2;
}
